// The report file on a POSIX system: a record lock (fcntl), which names the process that holds
// it. Such a lock belongs to the process and goes when the process closes any descriptor of the
// file, so the run reads and writes the report through this one descriptor only.
#include "tools/boardctl/report/report_handle.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoardCtl {

namespace {

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

int fdOf(std::intptr_t native)
{
    return int(native);
}

// "process 4711, velmora-boardctl" where the system shows the holder's command line (Linux's
// /proc), else the process alone.
QString holderOf(int fd, short type)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK || lock.l_pid <= 0)
        return QString();
    QString holder = QStringLiteral("process %1").arg(lock.l_pid);
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(lock.l_pid));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray program = cmdline.read(4096).split('\0').value(0);
        if (!program.isEmpty())
            holder += QStringLiteral(", ") + QFileInfo(QString::fromLocal8Bit(program)).fileName();
    }
    return holder;
}

ReportHandle::Opened lockWhole(int fd, short type, QString *error)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) == 0)
        return ReportHandle::Opened::Yes;
    const int code = errno;
    if (code == EACCES || code == EAGAIN) {
        *error = holderOf(fd, type);
        return ReportHandle::Opened::Held;
    }
    // A file system without locks (some network and user-space ones): the run goes on unlocked
    // rather than not at all; the caller says so.
    *error = systemText(code);
    return ReportHandle::Opened::Yes;
}

} // namespace

ReportHandle::~ReportHandle()
{
    if (isOpen())
        ::close(fdOf(native_));
}

ReportHandle::Opened ReportHandle::openToWrite(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before
    {
    };
    const bool existed = ::stat(name.constData(), &before) == 0;
    int fd = -1;
    if (existed && S_ISFIFO(before.st_mode)) {
        // Opened without waiting: a FIFO with no reader would hold the run before its first board.
        fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENXIO) {
            *error = QStringLiteral("it is a FIFO that nothing reads");
            return Opened::Failed;
        }
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else {
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        // A device such as /dev/full may be written and not read.
        if (fd < 0 && existed && errno == EACCES)
            fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) {
        *error = systemText(errno);
        return Opened::Failed;
    }
    native_ = fd;
    created_ = !existed;
    struct stat now
    {
    };
    regular_ = ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode);
    error->clear();
    return regular_ ? lockWhole(fd, F_WRLCK, error) : Opened::Yes;
}

ReportHandle::Opened ReportHandle::openToRead(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before
    {
    };
    if (::stat(name.constData(), &before) != 0) {
        *error = systemText(errno);
        return Opened::Failed;
    }
    // Checked before opening: opening a FIFO to read waits for a writer.
    if (!S_ISREG(before.st_mode)) {
        *error = QStringLiteral("it is not a regular file");
        return Opened::Failed;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = systemText(errno);
        return Opened::Failed;
    }
    native_ = fd;
    struct stat now
    {
    };
    regular_ = ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode);
    if (!regular_) {
        *error = QStringLiteral("it is not a regular file");
        return Opened::Failed;
    }
    error->clear();
    return lockWhole(fd, F_RDLCK, error);
}

qint64 ReportHandle::size() const
{
    struct stat now
    {
    };
    if (!regular_ || ::fstat(fdOf(native_), &now) != 0)
        return 0;
    return qint64(now.st_size);
}

bool ReportHandle::isFile(const QString &path) const
{
    struct stat mine
    {
    };
    struct stat other
    {
    };
    return isOpen() && ::fstat(fdOf(native_), &mine) == 0 &&
           ::stat(QFile::encodeName(path).constData(), &other) == 0 &&
           mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

bool ReportHandle::append(const QByteArray &bytes, QString *error)
{
    const qint64 before = size();
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fdOf(native_), data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int code = written < 0 ? errno : ENOSPC;
            // Taken back so that the file still ends in a whole line; should that fail too, a
            // resume names the cut line and leaves it out.
            if (regular_ && left != bytes.size() && ::ftruncate(fdOf(native_), off_t(before)) != 0)
                written_ = true;
            *error = systemText(code);
            return false;
        }
        written_ = true;
        data += written;
        left -= written;
    }
    return true;
}

qint64 ReportHandle::read(qint64 offset, char *buffer, qint64 max, QString *error) const
{
    for (;;) {
        const ssize_t got = ::pread(fdOf(native_), buffer, size_t(max), off_t(offset));
        if (got >= 0)
            return qint64(got);
        if (errno != EINTR) {
            *error = systemText(errno);
            return -1;
        }
    }
}

bool ReportHandle::truncate(qint64 size, QString *error)
{
    if (::ftruncate(fdOf(native_), off_t(size)) == 0)
        return true;
    *error = systemText(errno);
    return false;
}

void ReportHandle::abandon(const QString &path)
{
    if (created_ && !written_ && size() == 0 && isFile(path))
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace BoardCtl
