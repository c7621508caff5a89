#include "serial/serial_lock_files.h"

#include "core/caught_signals.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SerialLockFiles {

namespace {

// The lock folders Linux programs use for the lock files of serial devices, the usual first.
const char *const LockFolders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                   "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                   "/var/lock/lockdev", "/run/lock"};

// A program creates its lock first and opens the device after; a lock this young whose owner
// runs is honoured even before the device shows among the owner's open files.
constexpr qint64 OpeningGraceMs = 10000;

enum class Holding
{
    Yes,
    No,
    Unknown, // the owner's open files cannot be read (another user's process)
};

std::optional<pid_t> lockOwner(QFile &lock)
{
    bool ok = false;
    const qint64 pid = lock.read(64).split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || pid > INT_MAX)
        return std::nullopt;
    return pid_t(pid);
}

bool processAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Whether the process has the character device open, by its open files in /proc.
Holding holdsDevice(pid_t pid, dev_t device)
{
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR *fds = ::opendir(folder.constData());
    if (!fds)
        return errno == ENOENT ? Holding::No : Holding::Unknown;
    Holding holding = Holding::No;
    while (const dirent *entry = ::readdir(fds)) {
        struct stat target
        {
        };
        const QByteArray path = folder + '/' + entry->d_name;
        if (entry->d_name[0] != '.' && ::stat(path.constData(), &target) == 0 &&
            S_ISCHR(target.st_mode) && target.st_rdev == device) {
            holding = Holding::Yes;
            break;
        }
    }
    ::closedir(fds);
    return holding;
}

bool counts(pid_t owner, const QDateTime &written, dev_t device)
{
    if (!processAlive(owner))
        return false;
    switch (holdsDevice(owner, device)) {
    case Holding::Yes:
    case Holding::Unknown:
        return true;
    case Holding::No:
        break;
    }
    return qAbs(written.msecsTo(QDateTime::currentDateTime())) < OpeningGraceMs;
}

std::optional<dev_t> deviceNumber(const QString &devicePath)
{
    struct stat device
    {
    };
    if (::stat(QFile::encodeName(devicePath).constData(), &device) != 0 || !S_ISCHR(device.st_mode))
        return std::nullopt;
    return device.st_rdev;
}

// --- Our own locks, for the signal handler ------------------------------------------------------

// Fixed places the handler can read without taking a lock or allocating: it may run at any point.
// As many as there are COM numbers, so that every port a client holds at once is covered.
constexpr int MaxOwnLocks = 256;
constexpr int MaxLockPath = 512;

struct OwnLock
{
    std::atomic<bool> used{false};
    char path[MaxLockPath] = {};
    // The open device whose terminal we made exclusive, or -1.
    std::atomic<int> exclusiveFd{-1};
};

OwnLock ownLocks[MaxOwnLocks];
std::mutex ownLocksChange; // between threads that open and close; never taken by the handler

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction before[std::size(HandledSignals)];

static_assert(std::atomic<bool>::is_always_lock_free);

void removeOwnLocks(int signal, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    for (OwnLock &lock : ownLocks) {
        if (!lock.used.load(std::memory_order_acquire))
            continue;
        // The terminal's exclusive mode outlives this process while anything else holds the
        // device, and would keep every later open but root's out.
        if (const int fd = lock.exclusiveFd.load(std::memory_order_acquire); fd >= 0)
            ::ioctl(fd, TIOCNXCL);
        ::unlink(lock.path);
    }
    errno = savedErrno;
    // Then whatever the signal did before: another handler, or the end of the program.
    for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
        if (HandledSignals[i] != signal)
            continue;
        const struct sigaction &previous = before[i];
        if (previous.sa_flags & SA_SIGINFO) {
            previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
        } else {
            // Delivered again as soon as this handler returns, and ends the program as it would
            // have without it.
            ::sigaction(signal, &previous, nullptr);
            ::raise(signal);
        }
    }
}

void installHandlers()
{
    for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
        // A signal the program ignores ends nothing, and stays ignored.
        struct sigaction handler
        {
        };
        handler.sa_sigaction = removeOwnLocks;
        handler.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&handler.sa_mask);
        CaughtSignals::catchUnlessIgnored(HandledSignals[i], handler, &before[i]);
    }
}

} // namespace

QString lockFileName(const QString &devicePath)
{
    QString name = devicePath.startsWith(QStringLiteral("/dev/")) ? devicePath.mid(5) : devicePath;
    name.replace(u'/', u'_');
    return QStringLiteral("LCK..") + name;
}

bool heldByAnother(const QString &devicePath)
{
    const std::optional<dev_t> device = deviceNumber(devicePath);
    if (!device) // nothing there to hold; opening it fails on its own
        return false;
    const QString fileName = lockFileName(devicePath);
    for (const char *folder : LockFolders) {
        QFile lock(QString::fromLatin1(folder) + u'/' + fileName);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        const std::optional<pid_t> owner = lockOwner(lock);
        lock.close();
        if (!owner) // not written yet, or in a form we cannot read: it stands, and takeLock() fails
            continue;
        if (counts(*owner, QFileInfo(lock).lastModified(), *device))
            return true;
        QFile::remove(lock.fileName());
    }
    return false;
}

TakenLock takeLock(const QString &devicePath)
{
    const QByteArray name = QFile::encodeName(lockFileName(devicePath));
    for (const char *folder : LockFolders) {
        if (::access(folder, W_OK | X_OK) != 0)
            continue;
        const QByteArray path = QByteArray(folder) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return {QString(), errno == EEXIST ? EBUSY : errno};
        char content[16];
        const int size = std::snprintf(content, sizeof content, "%10d\n", int(::getpid()));
        const bool written = ::write(fd, content, std::size_t(size)) == size;
        ::close(fd);
        if (!written) {
            ::unlink(path.constData());
            return {QString(), EIO};
        }
        return {QFile::decodeName(path), 0};
    }
    return {QString(), EACCES};
}

void dropLock(const QString &lockPath)
{
    if (!lockPath.isEmpty())
        ::unlink(QFile::encodeName(lockPath).constData());
}

int releaseLockOnSignals(const QString &lockPath)
{
    const QByteArray path = QFile::encodeName(lockPath);
    if (path.isEmpty() || path.size() >= MaxLockPath)
        return -1;
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    const std::lock_guard<std::mutex> changing(ownLocksChange);
    for (int i = 0; i < MaxOwnLocks; ++i) {
        OwnLock &lock = ownLocks[i];
        if (lock.used.load(std::memory_order_relaxed))
            continue;
        std::memcpy(lock.path, path.constData(), std::size_t(path.size()) + 1);
        lock.used.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void clearExclusiveModeOnSignals(int handle, int fd)
{
    if (handle < 0 || handle >= MaxOwnLocks)
        return;
    ownLocks[handle].exclusiveFd.store(fd, std::memory_order_release);
}

void releaseOnSignalsNoMore(int handle)
{
    if (handle < 0 || handle >= MaxOwnLocks)
        return;
    const std::lock_guard<std::mutex> changing(ownLocksChange);
    ownLocks[handle].exclusiveFd.store(-1, std::memory_order_release);
    ownLocks[handle].used.store(false, std::memory_order_release);
}

} // namespace SerialLockFiles
