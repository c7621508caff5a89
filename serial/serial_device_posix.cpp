// The serial device on a POSIX system, on its own descriptor: the lock file other serial programs
// honour, the terminal taken exclusively and set raw, and reads and writes of our own, so that
// the link's queue is the only one between a send and the device and opening a port costs a few
// dozen system calls and no wait for the disk.
#include "serial/serial_device.h"

#include "serial/exclusive_mode.h"
#include "serial/serial_lock_files.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

namespace {

SystemError systemError(int code)
{
    return {code, QString::fromLocal8Bit(std::strerror(code)), {}};
}

SystemError refused(const QString &why)
{
    SystemError error = systemError(EBUSY);
    error.refusal = why;
    return error;
}

std::optional<speed_t> speedOf(qint32 baudRate)
{
    switch (baudRate) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return std::nullopt;
    }
}

class PosixSerialDevice : public SerialDevice
{
public:
    using SerialDevice::SerialDevice;
    ~PosixSerialDevice() override { close(); }

    std::optional<SystemError> open(const QString &path, const LineSettings &settings) override
    {
        if (isOpen())
            return systemError(EBUSY);
        const std::optional<speed_t> speed = speedOf(settings.baudRate);
        if (!speed)
            return systemError(EINVAL);
        // A lock whose owner still holds the device stands; one left by a program that is gone
        // (or whose number now belongs to another) is removed on the way.
        if (const QString obstacle = SerialLockFiles::lockObstacle(path); !obstacle.isEmpty())
            return refused(obstacle);
        const SerialLockFiles::TakenLock lock = SerialLockFiles::takeLock(path);
        if (!lock.reason.isEmpty())
            return refused(lock.reason);
        if (lock.error != 0)
            return systemError(lock.error);
        lockPath_ = lock.path;
        ownLock_ = SerialLockFiles::releaseLockOnSignals(lockPath_);
        do
            fd_ = ::open(QFile::encodeName(path).constData(),
                         O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        while (fd_ < 0 && errno == EINTR);
        std::optional<SystemError> error;
        if (fd_ < 0)
            error = systemError(errno);
        if (!error)
            error = takeExclusively();
        if (!error)
            error = setRaw(*speed);
        if (!error)
            error = turnModemLinesOff();
        if (error) {
            close();
            return error;
        }
        reader_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(reader_, &QSocketNotifier::activated, this, [this] { readyToRead(); });
        writer_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
        writer_->setEnabled(false);
        connect(writer_, &QSocketNotifier::activated, this, &SerialDevice::writable);
        return std::nullopt;
    }

    void close() override
    {
        delete reader_;
        reader_ = nullptr;
        delete writer_;
        writer_ = nullptr;
        SerialLockFiles::clearExclusiveModeOnSignals(ownLock_, -1);
        if (fd_ >= 0) {
            // The terminal goes back as it was found, as other serial programs leave it.
            if (restore_)
                ::tcsetattr(fd_, TCSANOW, &before_);
            // The exclusive mode belongs to the terminal, not to this descriptor: it outlives
            // the close for as long as anything else holds the device (a pseudo-terminal's far
            // side always does), and would keep every later open but root's out.
            if (exclusive_)
                ::ioctl(fd_, TIOCNXCL);
            ::close(fd_); // the advisory lock goes with it
        }
        restore_ = false;
        exclusive_ = false;
        fd_ = -1;
        // The lock file after the device, so that the device is never open without it.
        SerialLockFiles::releaseOnSignalsNoMore(std::exchange(ownLock_, -1));
        SerialLockFiles::dropLock(std::exchange(lockPath_, QString()));
    }

    bool isOpen() const override { return fd_ >= 0; }

    qsizetype bytesAvailable() const override
    {
        int waiting = 0;
        if (!isOpen() || ::ioctl(fd_, FIONREAD, &waiting) != 0)
            return 0;
        return waiting;
    }

    QByteArray read(qsizetype maxSize) override
    {
        if (!isOpen() || maxSize <= 0)
            return QByteArray();
        QByteArray bytes(maxSize, Qt::Uninitialized);
        ssize_t n;
        do
            n = ::read(fd_, bytes.data(), size_t(maxSize));
        while (n < 0 && errno == EINTR);
        bytes.resize(qMax<ssize_t>(n, 0));
        return bytes;
    }

    void holdInput(bool held) override
    {
        // Held, the bytes wait in the terminal's own bounded queue and wake nothing.
        held_ = held;
        if (reader_)
            reader_->setEnabled(!held && !troubled_);
    }

    qsizetype write(QByteArrayView bytes) override
    {
        if (!isOpen())
            return -1;
        for (;;) {
            const ssize_t written = ::write(fd_, bytes.data(), size_t(bytes.size()));
            if (written >= 0)
                return written;
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        }
    }

    void watchWritable(bool watch) override
    {
        if (writer_)
            writer_->setEnabled(watch);
    }

    Wait waitForWritable(int timeoutMs) override
    {
        pollfd watch{fd_, POLLOUT, 0};
        const int ready = ::poll(&watch, 1, timeoutMs);
        if (ready < 0)
            return errno == EINTR ? Wait::TimedOut : Wait::Failed;
        if (ready == 0)
            return Wait::TimedOut;
        return watch.revents & (POLLHUP | POLLERR | POLLNVAL) ? Wait::Failed : Wait::Ready;
    }

    bool isGone() const override
    {
        if (!isOpen())
            return true;
        pollfd watch{fd_, POLLIN | POLLOUT, 0};
        if (::poll(&watch, 1, 0) < 0 || (watch.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return true;
        termios settings{};
        return ::tcgetattr(fd_, &settings) != 0;
    }

    void clearError() override
    {
        troubled_ = false;
        if (reader_)
            reader_->setEnabled(!held_);
    }

private:
    // Readable with nothing to read is the far side gone (a hang-up, a read error): told once,
    // and the descriptor left unwatched until the link has looked at it, so that a dead device
    // does not wake the program thousands of times a second.
    void readyToRead()
    {
        pollfd watch{fd_, POLLIN, 0};
        const bool hungUp =
            ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (hungUp || bytesAvailable() == 0) {
            troubled_ = true;
            reader_->setEnabled(false);
            emit troubled();
            return;
        }
        emit readable();
    }

    std::optional<SystemError> takeExclusively()
    {
        // An advisory lock on the open device covers the programs that lock the device itself
        // rather than by a lock file; TIOCEXCL then keeps other opens out (but not root's).
        // The lock first, so that a device another program holds is left as it is. An
        // exclusive mode already set is another program's (root gets past it): it is neither
        // taken over nor cleared on the way out.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return systemError(EBUSY);
        if (ExclusiveMode::isSet(fd_))
            return std::nullopt;
        if (::ioctl(fd_, TIOCEXCL) != 0)
            return systemError(errno);
        exclusive_ = true;
        SerialLockFiles::clearExclusiveModeOnSignals(ownLock_, fd_);
        return std::nullopt;
    }

    std::optional<SystemError> setRaw(speed_t speed)
    {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0)
            return systemError(errno);
        before_ = t;
        restore_ = true;
        ::cfmakeraw(&t);
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | ISTRIP);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0 ||
            ::tcsetattr(fd_, TCSANOW, &t) != 0)
            return systemError(errno);
        return std::nullopt;
    }

    std::optional<SystemError> turnModemLinesOff()
    {
        // A device without modem lines (a pseudo-terminal) refuses the request as unsupported;
        // it has nothing to assert, so that is as good as done.
        int lines = TIOCM_DTR | TIOCM_RTS;
        if (::ioctl(fd_, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL)
            return systemError(errno);
        return std::nullopt;
    }

    int fd_ = -1;
    termios before_{};
    bool restore_ = false;
    bool exclusive_ = false; // the terminal's exclusive mode is ours to clear
    QSocketNotifier *reader_ = nullptr;
    QSocketNotifier *writer_ = nullptr;
    QString lockPath_;
    int ownLock_ = -1;
    bool held_ = false;
    bool troubled_ = false;
};

} // namespace

SerialDevice *createSerialDevice(QObject *parent)
{
    return new PosixSerialDevice(parent);
}
