// The "LCK.." lock files that Linux serial programs share, as the serial device takes and honours
// them.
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

// Takes the device's lock in the first lock folder this program may write in, in the classic
// form (the process number in ten columns and a line end), without waiting for the disk: a lock
// lives no longer than the program that holds it, and the folders are memory on most systems.
// Returns the lock file's path, or the error: EBUSY when a lock is there already (a stale one
// has been removed by heldByAnother()), EACCES when no folder is writable.
struct TakenLock
{
    QString path;
    int error = 0;
};
TakenLock takeLock(const QString &devicePath);
// Removes a lock takeLock() took.
void dropLock(const QString &lockPath);

// Keeps the lock file's path, so that it is removed should one of those signals end the process.
// Returns the handle to forget it by, or -1 when it cannot be kept.
int releaseLockOnSignals(const QString &lockPath);

// Has those signals also clear the exclusive mode of the terminal open as fd (-1: no more).
void clearExclusiveModeOnSignals(int handle, int fd);

// Before the device is closed and its lock removed (another program may take the same name,
// and the descriptor's number another file, right after).
void releaseOnSignalsNoMore(int handle);

} // namespace SerialLockFiles
