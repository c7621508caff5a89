// The "LCK.." lock files that Linux serial programs share, as the serial device takes and honours
// them.
//
// A lock counts only while its owner really holds the device: the process it names must be alive
// and have the device open. A lock left by a program that crashed counts for nothing, even when
// its process number has since been reused by some unrelated program, and so does one that
// holds no process number once its writer has had time to write it. What keeps a port closed
// is said: the holder and its user, or the lock this user may not remove and who may. And the
// program's own lock goes with it when it is ended by SIGTERM, SIGINT, SIGHUP or SIGQUIT, which
// would otherwise leave it behind.
#pragma once

#include <QString>

namespace SerialLockFiles {

// The name of the device's lock file: "LCK.." and the device's path below /dev, "/" as "_".
QString lockFileName(const QString &devicePath);

// What keeps the device from being locked now, said to follow the port's name ("is in use by
// process 1234 of user maria, lock /run/lock/LCK..ttyUSB0"), or empty when nothing does. A stale
// lock (no process number in it after a short grace, or one of a process that has ended or
// does not hold the device) is removed on the way where this user may; one this user may not
// remove says who can, and whatever else stands in the lock's place is named.
QString lockObstacle(const QString &devicePath);

// Takes the device's lock in the first lock folder this program may write in, in the classic
// form (the process number in ten columns and a line end), without waiting for the disk: a lock
// lives no longer than the program that holds it, and the folders are memory on most systems.
// Returns the lock file's path, or the error: EBUSY when a lock is there already (with the
// reason, said as lockObstacle() says it), EACCES when no folder is writable.
struct TakenLock
{
    QString path;
    int error = 0;
    QString reason;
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
