// What Linux tells of another process through /proc: whether it lives, since when, whose it is
// and whether it holds a device open. The lock files and the simulator's link marks both judge
// by these whether the process that left them still stands behind them.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace ProcessFiles {

enum class Holding
{
    Yes,
    No,
    Unknown, // its open files cannot be read (another user's process)
};

// Whether a process of that number exists (another user's too).
bool isAlive(pid_t pid);

// The kernel's start time of the process (field 22 of its stat line), which tells a process
// from a later one given the same number; empty when there is no such process.
QByteArray startTime(pid_t pid);

// Whether the process has the character device open, by its open files.
Holding holdsDevice(pid_t pid, dev_t device);

// The name of the user, or the number when it has none.
QString userName(uid_t uid);
// The name of the user whose process it is; "?" when there is no such process.
QString processUser(pid_t pid);

} // namespace ProcessFiles
