// The "LCK.." lock files that Linux serial programs share, as far as the serial device needs them
// beyond what Qt does itself.
//
// A lock counts only while its owner really holds the device: the process it names must be alive
// and have the device open. A lock left by a program that crashed counts for nothing, even when
// its process number has since been reused by some unrelated program. And the program's own lock
// goes with it when it is ended by SIGTERM, SIGINT, SIGHUP or SIGQUIT, which would otherwise leave
// it behind.
#pragma once

#include <QString>

namespace SerialLockFiles {

// The name of the device's lock file: "LCK.." and the device's path below /dev, "/" as "_".
QString lockFileName(const QString &devicePath);

// Whether another program holds the device by its lock. A stale lock is removed on the way, so
// that the device can be locked again.
bool heldByAnother(const QString &devicePath);

// Looks for this process's own lock of the device, now that it is open, so that it is removed
// should one of those signals end the process. Returns the handle to forget it by, or -1 when the
// process has no lock of the device.
int releaseOnSignals(const QString &devicePath);
// Before the device is closed, which removes the lock anyway (and another program may take the
// same name right after).
void releaseOnSignalsNoMore(int handle);

} // namespace SerialLockFiles
