#include "serial_link.h"

#include "com_ports.h"
#include "failure.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMetaObject>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QThread>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

QString alreadyOpenText()
{
    return QStringLiteral("The serial port is already open");
}

QString noDeviceText(int portNumber)
{
    return QStringLiteral("%1 has no device").arg(ComPorts::portName(portNumber));
}

QString openFailedText(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot open %1: %2").arg(path, reason);
}

QString deviceLostText(const QString &name)
{
    return QStringLiteral("The device of serial port %1 is no longer available").arg(name);
}

#ifndef Q_OS_WIN

QString heldText(const QString &path)
{
    return QStringLiteral("%1 is in use by another program").arg(path);
}

// The lock folders Linux programs use for the "LCK..name" files of serial devices.
const char *const LockFolders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                   "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                   "/var/lock/lockdev", "/run/lock"};

QString lockFileName(const QString &devicePath)
{
    QString name = devicePath.startsWith(QStringLiteral("/dev/")) ? devicePath.mid(5) : devicePath;
    name.replace(u'/', u'_');
    return QStringLiteral("LCK..") + name;
}

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Qt's own lock treats any lock file older than half a minute as stale, so a terminal program
// that has held the device for longer would lose it to us. A lock whose owner still runs is
// honoured here however old it is; a dead owner's lock is left for Qt to clear.
bool lockedByLiveProcess(const QString &devicePath)
{
    const QString fileName = lockFileName(devicePath);
    for (const char *folder : LockFolders) {
        QFile lock(QString::fromLatin1(folder) + u'/' + fileName);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const qint64 pid = lock.read(64).split('\n').value(0).trimmed().toLongLong(&ok);
        if (ok && processAlive(pid))
            return true;
    }
    return false;
}

#endif

} // namespace

SerialLink::SerialLink(EventGuard &guard, QObject *parent)
    : QObject(parent), guard_(guard), port_(new QSerialPort(this))
{
    heldRxFlag_.setSingleShot(true);
    heldRxFlag_.setTimerType(Qt::PreciseTimer);
    connect(&heldRxFlag_, &QTimer::timeout, this,
            [this] { guard_.run([this] { inputArrived(); }); });
    connect(port_, &QSerialPort::readyRead, this,
            [this] { guard_.run([this] { inputArrived(); }); });
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        guard_.run([this, error] { portError(error); });
    });
}

SerialLink::~SerialLink()
{
    releaseDevice();
}

QString SerialLink::deviceName() const
{
    return ComPorts::portName(portNumber_);
}

bool SerialLink::holdsDevice() const
{
    return open_ && !lost_;
}

qsizetype SerialLink::pendingInput() const
{
    return holdsDevice() ? port_->bytesAvailable() : 0;
}

qsizetype SerialLink::pendingOutput() const
{
#ifdef Q_OS_WIN
    return holdsDevice() ? port_->bytesToWrite() : 0;
#else
    return output_.size();
#endif
}

void SerialLink::raise(const std::function<void()> &event)
{
    if (event)
        event();
}

// --- Opening and closing ------------------------------------------------------------------------

void SerialLink::open(int portNumber)
{
    if (open_)
        throw Failure(alreadyOpenText());
    portNumber_ = portNumber;
    const QString path = ComPorts::openPath(portNumber);
    if (path.isEmpty())
        throw Failure(noDeviceText(portNumber));
    openDevice(path);
    try {
        takeExclusively();
        turnModemLinesOff();
        startWriter();
    } catch (...) {
        releaseDevice();
        throw;
    }
    open_ = true;
    lost_ = false;
    ++session_;
    // The port is open now whatever its handler does; a failure there is reported, not undone.
    guard_.run([this] { raise(OnOpen); });
}

void SerialLink::openDevice(const QString &path)
{
#ifndef Q_OS_WIN
    if (lockedByLiveProcess(path))
        throw Failure(heldText(path));
#endif
    port_->setPortName(path);
    port_->setBaudRate(BaudRate);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        const QString reason = port_->errorString();
        port_->clearError();
        throw Failure(openFailedText(path, reason));
    }
}

void SerialLink::takeExclusively()
{
#ifndef Q_OS_WIN
    // Qt's lock file and TIOCEXCL leave out programs that lock the device itself (and TIOCEXCL
    // does not hold against root); an advisory lock on the open device covers those too.
    if (::flock(int(port_->handle()), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        throw Failure(heldText(port_->portName()));
#endif
}

void SerialLink::turnModemLinesOff()
{
    // A device without modem lines (a pseudo-terminal) refuses the request as unsupported; it
    // has nothing to assert, so that is as good as done.
    const auto off = [this](bool done) {
        if (!done && port_->error() != QSerialPort::UnsupportedOperationError)
            throw Failure(openFailedText(port_->portName(), port_->errorString()));
        port_->clearError();
    };
    off(port_->setDataTerminalReady(false));
    off(port_->setRequestToSend(false));
}

void SerialLink::startWriter()
{
    output_.clear();
#ifndef Q_OS_WIN
    writer_ = new QSocketNotifier(port_->handle(), QSocketNotifier::Write, this);
    writer_->setEnabled(false);
    connect(writer_, &QSocketNotifier::activated, this,
            [this] { guard_.run([this] { writable(); }); });
#endif
}

void SerialLink::releaseDevice()
{
    heldRxFlag_.stop();
    sinceRxFlag_.invalidate();
    delete writer_;
    writer_ = nullptr;
    output_.clear();
    if (port_->isOpen())
        port_->close();
    port_->clearError();
}

void SerialLink::close()
{
    if (!open_)
        return;
    releaseDevice();
    open_ = false;
    lost_ = false;
    raise(OnClose);
}

// --- Receiving ----------------------------------------------------------------------------------

void SerialLink::inputArrived()
{
    if (!holdsDevice() || !port_->canReadLine())
        return;
    if (inRxFlag_) {
        rxAgain_ = true;
        return;
    }
    if (holdLineEvent())
        return;
    inRxFlag_ = true;
    rxAgain_ = false;
    sinceRxFlag_.start();
    port_->setReadBufferSize(0);
    const auto done = qScopeGuard([this] {
        inRxFlag_ = false;
        // Input that came while the handler ran (in a nested event loop) is taken up after it.
        if (rxAgain_)
            QMetaObject::invokeMethod(
                this, [this] { guard_.run([this] { inputArrived(); }); }, Qt::QueuedConnection);
    });
    raise(OnRxFlag);
}

bool SerialLink::holdLineEvent()
{
    if (!sinceRxFlag_.isValid() || sinceRxFlag_.elapsed() >= RxFlagIntervalMs)
        return false;
    if (!heldRxFlag_.isActive()) {
        heldRxFlag_.start(int(RxFlagIntervalMs - sinceRxFlag_.elapsed()));
        // What is buffered already is all Qt may take: it stops watching the device until the
        // held event reads, and the bytes meanwhile wait in the device's own queue instead of
        // waking the program for each one.
        port_->setReadBufferSize(qMax<qint64>(1, port_->bytesAvailable()));
    }
    return true;
}

QByteArray SerialLink::readCompleteLines()
{
    if (!holdsDevice())
        return QByteArray();
    const QByteArray pending = port_->peek(port_->bytesAvailable());
    return port_->read(pending.lastIndexOf('\n') + 1);
}

// --- Losing the device --------------------------------------------------------------------------

void SerialLink::portError(int error)
{
    if (!holdsDevice())
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!deviceGone()) {
        // A line error on a device that is still there: cleared, and nothing to tell.
        port_->clearError();
        return;
    }
    loseDevice();
}

bool SerialLink::deviceGone() const
{
#ifdef Q_OS_WIN
    return true;
#else
    const int fd = int(port_->handle());
    pollfd watch{fd, POLLIN | POLLOUT, 0};
    if (::poll(&watch, 1, 0) < 0 || (watch.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    termios settings{};
    return ::tcgetattr(fd, &settings) != 0;
#endif
}

void SerialLink::markLost()
{
    lost_ = true;
    output_.clear();
    if (writer_)
        writer_->setEnabled(false);
    // Qt goes on signalling a dead device many thousand times a second while it stays open, but
    // the port cannot be closed from inside its own notification: it goes on the next turn.
    QMetaObject::invokeMethod(
        this,
        [this, session = session_] {
            if (session == session_ && lost_)
                releaseDevice();
        },
        Qt::QueuedConnection);
}

void SerialLink::loseDevice()
{
    markLost();
    throw Failure(deviceLostText(deviceName()));
}

// --- Sending ------------------------------------------------------------------------------------

void SerialLink::send(QByteArrayView bytes)
{
    if (!open_ || bytes.isEmpty())
        return;
    // A lost device takes nothing, and waiting for it to take something would only stall.
    if (lost_ || !waitForRoom(bytes.size()))
        throw Failure(FailureText::outputBufferFull());
#ifdef Q_OS_WIN
    port_->write(bytes.data(), bytes.size());
#else
    output_.append(bytes.data(), bytes.size());
    flushOutput();
#endif
}

#ifdef Q_OS_WIN

bool SerialLink::waitForRoom(qsizetype size)
{
    const QDeadlineTimer deadline(SendWaitMs);
    while (port_->bytesToWrite() + size > OutputQueueSize) {
        if (deadline.hasExpired())
            return false;
        if (port_->bytesToWrite() == 0 ||
            !port_->waitForBytesWritten(int(deadline.remainingTime())))
            QThread::msleep(quint64(qMax<qint64>(0, deadline.remainingTime())));
    }
    port_->clearError();
    return true;
}

void SerialLink::flushOutput() {}

void SerialLink::writable() {}

#else

bool SerialLink::waitForRoom(qsizetype size)
{
    const QDeadlineTimer deadline(SendWaitMs);
    while (output_.size() + size > OutputQueueSize) {
        if (deadline.hasExpired() || lost_)
            return false;
        const int remaining = int(deadline.remainingTime());
        if (output_.isEmpty()) {
            // Larger than the whole queue: it can never fit, and nothing is moving to make room.
            QThread::msleep(quint64(remaining));
            continue;
        }
        pollfd watch{int(port_->handle()), POLLOUT, 0};
        const int ready = ::poll(&watch, 1, remaining);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            markLost();
            return false;
        }
        if (ready > 0)
            flushOutput();
    }
    return true;
}

void SerialLink::flushOutput()
{
    while (!output_.isEmpty()) {
        const ssize_t written =
            ::write(int(port_->handle()), output_.constData(), size_t(output_.size()));
        if (written > 0) {
            output_.remove(0, written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        loseDevice();
    }
    if (writer_)
        writer_->setEnabled(!output_.isEmpty());
}

void SerialLink::writable()
{
    if (holdsDevice())
        flushOutput();
}

#endif
