#include "serial/serial_lock_files.h"

#include "core/caught_signals.h"
#include "serial/process_files.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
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

// A program creates its lock first and writes its number into it, then opens the device; a lock
// this young is honoured even before its number can be read or the device shows among its
// owner's open files.
constexpr qint64 OpeningGraceMs = 10000;

// The number in a lock's content as the lock convention writes it: decimal, in ten columns or
// not, with a line end or not. Anything else (nothing yet, the old binary form, text) is none.
std::optional<pid_t> lockOwner(const QByteArray &content)
{
    const QByteArray number = content.trimmed();
    if (number.isEmpty() || number.size() > 10)
        return std::nullopt;
    for (char c : number) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const qint64 pid = number.toLongLong();
    if (pid <= 0 || pid > INT_MAX)
        return std::nullopt;
    return pid_t(pid);
}

// Who may remove a file of this owner from the lock folder.
QString removers(uid_t owner)
{
    return owner == 0 ? QStringLiteral("only root can remove it")
                      : QStringLiteral("only user %1 or root can remove it")
                            .arg(ProcessFiles::userName(owner));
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

// What one lock file in one folder says of the device: empty when it stands in no one's way
// (there is none, or it was stale and has gone).
QString lockObstacleAt(const QString &lockPath, dev_t device)
{
    const QByteArray path = QFile::encodeName(lockPath);
    // Never follow a link, and never wait on a pipe someone put in the lock's place.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {
    };
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        if (::lstat(path.constData(), &info) != 0)
            return {};
    } else if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        const QString kind = S_ISDIR(info.st_mode)   ? QStringLiteral("a directory")
                             : S_ISLNK(info.st_mode) ? QStringLiteral("a symbolic link")
                                                     : QStringLiteral("a special file");
        return QStringLiteral("is locked by %1, %2 in the lock file's place; %3")
            .arg(lockPath, kind, removers(info.st_uid));
    }
    if (fd < 0) // its number is there for others, not for this user: who holds it cannot be told
        return QStringLiteral("is locked by %1, which this user may not read (it belongs to user "
                              "%2)")
            .arg(lockPath, ProcessFiles::userName(info.st_uid));
    char content[64];
    ssize_t size;
    do
        size = ::read(fd, content, sizeof content);
    while (size < 0 && errno == EINTR);
    ::close(fd);
    const std::optional<pid_t> owner =
        lockOwner(QByteArray(content, size > 0 ? qsizetype(size) : 0));
    const qint64 writtenMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    const bool young = qAbs(QDateTime::currentMSecsSinceEpoch() - writtenMs) < OpeningGraceMs;

    QString stale; // why it counts for nothing
    if (!owner) {
        if (young)
            return QStringLiteral("is being locked by another program (%1 holds no process "
                                  "number yet)")
                .arg(lockPath);
        stale = QStringLiteral("it holds no process number");
    } else if (!ProcessFiles::isAlive(*owner)) {
        stale = QStringLiteral("process %1 has ended").arg(*owner);
    } else {
        const ProcessFiles::Holding holding = ProcessFiles::holdsDevice(*owner, device);
        if (holding != ProcessFiles::Holding::No || young)
            return QStringLiteral("is in use by process %1 of user %2, lock %3")
                .arg(*owner)
                .arg(ProcessFiles::processUser(*owner), lockPath);
        stale = QStringLiteral("process %1 does not hold the device").arg(*owner);
    }
    if (::unlink(path.constData()) == 0 || errno == ENOENT)
        return {};
    return QStringLiteral("is locked by %1, a stale lock (%2) that this user may not remove; %3")
        .arg(lockPath, stale, removers(info.st_uid));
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

QString lockObstacle(const QString &devicePath)
{
    const std::optional<dev_t> device = deviceNumber(devicePath);
    if (!device) // nothing there to hold; opening it fails on its own
        return {};
    const QString fileName = lockFileName(devicePath);
    for (const char *folder : LockFolders) {
        const QString obstacle =
            lockObstacleAt(QString::fromLatin1(folder) + u'/' + fileName, *device);
        if (!obstacle.isEmpty())
            return obstacle;
    }
    return {};
}

TakenLock takeLock(const QString &devicePath)
{
    const QByteArray name = QFile::encodeName(lockFileName(devicePath));
    for (const char *folder : LockFolders) {
        if (::access(folder, W_OK | X_OK) != 0)
            continue;
        const QByteArray path = QByteArray(folder) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            return {QString(), EBUSY,
                    QStringLiteral("is in use: another program took its lock %1 just now")
                        .arg(QFile::decodeName(path))};
        if (fd < 0)
            return {QString(), errno, {}};
        char content[16];
        const int size = std::snprintf(content, sizeof content, "%10d\n", int(::getpid()));
        const bool written = ::write(fd, content, std::size_t(size)) == size;
        ::close(fd);
        if (!written) {
            ::unlink(path.constData());
            return {QString(), EIO, {}};
        }
        return {QFile::decodeName(path), 0, {}};
    }
    return {QString(), EACCES, {}};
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
