// The serial device on Linux: QSerialPort on the user-interface thread, with the locks other
// Linux serial programs honour, and writes of our own on the descriptor so that the link's queue
// is the only one between a send and the device.
#include "serial/serial_device.h"

#include "serial/serial_lock_files.h"

#include <QSerialPort>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

namespace {

SystemError systemError(int code)
{
    return {code, QString::fromLocal8Bit(std::strerror(code))};
}

class LinuxSerialDevice : public SerialDevice
{
public:
    explicit LinuxSerialDevice(QObject *parent) : SerialDevice(parent), port_(new QSerialPort(this))
    {
        connect(port_, &QSerialPort::readyRead, this, &SerialDevice::readable);
        connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError)
                emit troubled();
        });
    }

    std::optional<SystemError> open(const QString &path, const LineSettings &settings) override
    {
        // Qt's own lock treats a lock file older than half a minute as stale, so a terminal
        // program that has held the device for longer would lose it to us; and it honours a
        // crashed program's lock whose process number now belongs to something else.
        if (SerialLockFiles::heldByAnother(path))
            return systemError(EBUSY);
        port_->setPortName(path);
        port_->setBaudRate(settings.baudRate);
        port_->setDataBits(QSerialPort::Data8);
        port_->setParity(QSerialPort::NoParity);
        port_->setStopBits(QSerialPort::OneStop);
        port_->setFlowControl(QSerialPort::NoFlowControl);
        if (!port_->open(QIODevice::ReadWrite)) {
            const int code = errno;
            const SystemError error{code, port_->errorString()};
            port_->clearError();
            return error;
        }
        std::optional<SystemError> error = takeExclusively();
        if (!error)
            error = turnModemLinesOff();
        if (error) {
            close();
            return error;
        }
        writer_ = new QSocketNotifier(port_->handle(), QSocketNotifier::Write, this);
        writer_->setEnabled(false);
        connect(writer_, &QSocketNotifier::activated, this, &SerialDevice::writable);
        ownLock_ = SerialLockFiles::releaseOnSignals(path);
        return std::nullopt;
    }

    void close() override
    {
        SerialLockFiles::releaseOnSignalsNoMore(std::exchange(ownLock_, -1));
        delete writer_;
        writer_ = nullptr;
        if (port_->isOpen())
            port_->close();
        port_->setReadBufferSize(0);
        port_->clearError();
    }

    bool isOpen() const override { return port_->isOpen(); }

    qsizetype bytesAvailable() const override
    {
        if (!isOpen())
            return 0;
        // What the terminal holds beyond Qt's buffer counts too: while input is held, Qt takes
        // none of it.
        int waiting = 0;
        if (::ioctl(fd(), FIONREAD, &waiting) != 0)
            waiting = 0;
        return port_->bytesAvailable() + waiting;
    }

    QByteArray read(qsizetype maxSize) override
    {
        if (!isOpen() || maxSize <= 0)
            return QByteArray();
        // Qt's buffer holds the older bytes; the rest comes straight from the terminal, so a read
        // after a hold takes everything that came meanwhile. A failure there is left for Qt's own
        // next read to report.
        QByteArray bytes = port_->read(maxSize);
        const qsizetype start = bytes.size();
        if (start < maxSize) {
            bytes.resize(maxSize);
            ssize_t n;
            do
                n = ::read(fd(), bytes.data() + start, size_t(maxSize - start));
            while (n < 0 && errno == EINTR);
            bytes.resize(start + qMax<ssize_t>(n, 0));
        }
        return bytes;
    }

    void holdInput(bool held) override
    {
        // What is buffered already is all Qt may take: it stops watching the device until the
        // limit is lifted, and the bytes meanwhile wait in the terminal's own queue instead of
        // waking the program for each one.
        port_->setReadBufferSize(held ? qMax<qint64>(1, port_->bytesAvailable()) : 0);
    }

    qsizetype write(QByteArrayView bytes) override
    {
        for (;;) {
            const ssize_t written = ::write(fd(), bytes.data(), size_t(bytes.size()));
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
        pollfd watch{fd(), POLLOUT, 0};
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
        pollfd watch{fd(), POLLIN | POLLOUT, 0};
        if (::poll(&watch, 1, 0) < 0 || (watch.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return true;
        termios settings{};
        return ::tcgetattr(fd(), &settings) != 0;
    }

    void clearError() override { port_->clearError(); }

private:
    int fd() const { return int(port_->handle()); }

    std::optional<SystemError> takeExclusively()
    {
        // Qt's lock file and TIOCEXCL leave out programs that lock the device itself (and
        // TIOCEXCL does not hold against root); an advisory lock on the open device covers those.
        if (::flock(fd(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return systemError(EBUSY);
        return std::nullopt;
    }

    std::optional<SystemError> turnModemLinesOff()
    {
        // A device without modem lines (a pseudo-terminal) refuses the request as unsupported;
        // it has nothing to assert, so that is as good as done.
        const auto refused = [this](bool done) {
            const bool failed = !done && port_->error() != QSerialPort::UnsupportedOperationError;
            const std::optional<SystemError> error =
                failed ? std::optional<SystemError>({errno, port_->errorString()}) : std::nullopt;
            port_->clearError();
            return error;
        };
        if (auto error = refused(port_->setDataTerminalReady(false)))
            return error;
        return refused(port_->setRequestToSend(false));
    }

    QSerialPort *port_;
    QSocketNotifier *writer_ = nullptr;
    int ownLock_ = -1;
};

} // namespace

SerialDevice *createSerialDevice(QObject *parent)
{
    return new LinuxSerialDevice(parent);
}
