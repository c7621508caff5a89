/*
 * Opens a pseudo-terminal pair and links its near side into the override folder as a COM port, so
 * bytes written to the master reach whoever opens that port and their output is read back from it.
 * The slave descriptor stays open for the object's life, even after the far side closes, because
 * the settings, open count and exclusive flag are all queried through it. The master is
 * non-blocking, which shapes both the writes and the reads.
 */
#include "tests/support/pty_board.h"

#include "serial/com_ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

PtyBoard::PtyBoard(int portNumber)
{
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Programs the tests start must not hold the board's ends without knowing it.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    devicePath_ = QString::fromLocal8Bit(name);
    QDir().mkpath(ComPorts::overrideFolder());
    link_ = ComPorts::overrideFolder() + QStringLiteral("/COM%1").arg(portNumber);
    // A link left under the same name would make QFile::link fail, as it does not overwrite.
    QFile::remove(link_);
    if (!QFile::link(devicePath_, link_)) {
        // Closing the master is what makes isValid() report the failure.
        closeFarSide();
        ::close(slave_);
        slave_ = -1;
    }
}

PtyBoard::~PtyBoard()
{
    if (!link_.isEmpty())
        QFile::remove(link_);
    closeFarSide();
    if (slave_ >= 0)
        ::close(slave_);
}

bool PtyBoard::write(QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A full terminal also ends here with EAGAIN; bytes already counted in `done` stay sent.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

qsizetype PtyBoard::writeSome(QByteArrayView bytes)
{
    for (;;) {
        const ssize_t n = ::write(master_, bytes.data(), size_t(bytes.size()));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

QByteArray PtyBoard::received()
{
    char buffer[4096];
    while (reading_ && master_ >= 0) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // Nothing pending gives -1 on the non-blocking master, so this never waits.
        if (n <= 0)
            break;
        received_.append(buffer, n);
    }
    return received_;
}

void PtyBoard::closeFarSide()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

termios PtyBoard::settings() const
{
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

int PtyBoard::openCount() const
{
    // By device number rather than by name: once the far side is gone the name goes with it.
    struct stat own
    {
    };
    if (slave_ < 0 || ::fstat(slave_, &own) != 0)
        return -1;
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        struct stat other
        {
        };
        // The board's own slave_ counts too: with the program holding the port open once, the
        // result is 2.
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &other) == 0 &&
            S_ISCHR(other.st_mode) && other.st_rdev == own.st_rdev)
            ++count;
    }
    return count;
}

bool PtyBoard::exclusiveMode() const
{
    int exclusive = 0;
    return slave_ >= 0 && ::ioctl(slave_, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}
