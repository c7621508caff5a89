#include "serial/serial_link.h"

#include "core/guarded_connection.h"
#include "protocol/failure.h"
#include "serial/com_ports.h"
#include "serial/serial_device.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QScopeGuard>
#include <QThread>

namespace {

QString alreadyOpenText()
{
    return QStringLiteral("The serial port is already open");
}

QString noDeviceText(int portNumber)
{
    return QStringLiteral("%1 has no device").arg(ComPorts::portName(portNumber));
}

QString openFailedText(const QString &path, const SystemError &error)
{
    return QStringLiteral("Cannot open %1: %2 (%3)").arg(path, error.text).arg(error.code);
}

QString deviceLostText(const QString &name)
{
    return QStringLiteral("The device of serial port %1 is no longer available").arg(name);
}

} // namespace

SerialLink::SerialLink(EventGuard &guard, QObject *parent)
    : QObject(parent), guard_(guard), device_(createSerialDevice(this))
{
    clock_.start();
    heldLineEvent_.setSingleShot(true);
    heldLineEvent_.setTimerType(Qt::PreciseTimer);
    connectGuarded(guard_, &heldLineEvent_, &QTimer::timeout, this, [this] { inputArrived(true); });
    connectGuarded(guard_, device_, &SerialDevice::readable, this, [this] { inputArrived(); });
    connectGuarded(guard_, device_, &SerialDevice::writable, this, [this] { writable(); });
    connectGuarded(guard_, device_, &SerialDevice::troubled, this, [this] { deviceTroubled(); });
}

SerialLink::~SerialLink()
{
    // Whatever the device still says while it goes finds the link closed.
    open_ = false;
    releaseDevice();
}

QString SerialLink::deviceName() const
{
    return ComPorts::portName(portNumber_);
}

qsizetype SerialLink::pendingInput() const
{
    return holdsDevice() ? input_.heldSize() + device_->bytesAvailable() : 0;
}

// --- Opening and closing ------------------------------------------------------------------------

void SerialLink::open(int portNumber)
{
    if (open_)
        throw Failure(alreadyOpenText());
    portNumber_ = portNumber;
    if (const QString refusal = ComPorts::openRefusal(portNumber); !refusal.isEmpty())
        throw Failure(ComPorts::portName(portNumber) + u' ' + refusal);
    const QString path = ComPorts::openPath(portNumber);
    if (path.isEmpty())
        throw Failure(noDeviceText(portNumber));
    SerialDevice::LineSettings settings;
    settings.baudRate = BaudRate;
    settings.inputQueueSize = InputQueueSize;
    settings.outputQueueSize = OutputQueueSize;
    if (const auto error = device_->open(path, settings))
        throw Failure(error->refusal.isEmpty()
                          ? openFailedText(path, *error)
                          : ComPorts::portName(portNumber) + u' ' + error->refusal);
    open_ = true;
    lost_ = false;
    ++session_;
    // The port is open now whatever its handler does; a failure there is reported, not undone.
    raiseGuarded(onOpened);
}

void SerialLink::releaseDevice()
{
    heldLineEvent_.stop();
    pacing_.reset();
    input_.clear();
    output_.clear();
    device_->close();
}

void SerialLink::close()
{
    if (!open_)
        return;
    releaseDevice();
    open_ = false;
    lost_ = false;
    raiseGuarded(onClosed);
}

void SerialLink::raiseGuarded(const std::function<void()> &event)
{
    if (event)
        guard_.run(event);
}

// --- Receiving ----------------------------------------------------------------------------------

void SerialLink::inputArrived(bool slotCame)
{
    if (!holdsDevice())
        return;
    if (!(slotCame ? pacing_.slotTimerFired() : pacing_.inputSignalled()))
        return;
    const qsizetype taken = takeInput(input_.room());
    const LinePacing::Action action = pacing_.afterRead(clock_.elapsed(), taken, input_.hasLines());
    if (action.startSlotMs >= 0)
        heldLineEvent_.start(action.startSlotMs);
    updateInputHold();
    if (action.raise)
        raiseLineEvent();
}

qsizetype SerialLink::takeInput(qsizetype most)
{
    const qsizetype size = qMin(most, device_->bytesAvailable());
    if (size <= 0)
        return 0;
    const QByteArray bytes = device_->read(size);
    input_.append(bytes);
    return bytes.size();
}

void SerialLink::updateInputHold()
{
    // The bytes held wait in the device's own bounded queue rather than in this program's
    // memory, and wake nothing.
    device_->holdInput(pacing_.holdInput(input_.isFull()));
}

void SerialLink::raiseLineEvent()
{
    pacing_.lineEventStarting(clock_.elapsed());
    updateInputHold();
    const auto done = qScopeGuard([this] {
        const bool inputMeanwhile = pacing_.lineEventHandled();
        updateInputHold();
        // Input that came while the handler ran (in a nested event loop) is taken up after it.
        if (inputMeanwhile)
            QMetaObject::invokeMethod(
                this, [this] { guard_.run([this] { inputArrived(); }); }, Qt::QueuedConnection);
    });
    // Without a handler the lines stay queued, as though no event had come.
    if (!onLines)
        return;
    QList<bool> restOfCut;
    const QList<QByteArray> lines = takeLines(&restOfCut);
    if (!lines.isEmpty())
        onLines(lines, restOfCut);
}

QList<QByteArray> SerialLink::takeLines(QList<bool> *restOfCut)
{
    restOfCut->clear();
    if (!holdsDevice())
        return {};
    takeInput(device_->bytesAvailable());
    const QList<QByteArray> lines = input_.takeLines(restOfCut);
    updateInputHold();
    return lines;
}

// --- Losing the device --------------------------------------------------------------------------

void SerialLink::deviceTroubled()
{
    if (!holdsDevice())
        return;
    if (!device_->isGone()) {
        // A line error on a device that is still there: cleared, and nothing to tell.
        device_->clearError();
        return;
    }
    loseDevice();
}

void SerialLink::markLost()
{
    lost_ = true;
    output_.clear();
    device_->watchWritable(false);
    // A dead device goes on signalling many thousand times a second while it stays open, but it
    // cannot be closed from inside its own notification: it goes on the next turn.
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

void SerialLink::reportLossLater()
{
    QMetaObject::invokeMethod(
        this,
        [this, session = session_] {
            guard_.run([&] {
                if (session == session_ && open_)
                    throw Failure(deviceLostText(deviceName()));
            });
        },
        Qt::QueuedConnection);
}

// --- Sending ------------------------------------------------------------------------------------

void SerialLink::send(QByteArrayView bytes)
{
    if (!open_ || bytes.isEmpty())
        return;
    // A lost device takes nothing, and waiting for it to take something would only stall; the
    // send is told what the matter is, not sent looking for a full buffer.
    if (lost_)
        throw Failure(deviceLostText(deviceName()));
    if (!waitForRoom(bytes.size())) {
        // The device went while this send waited: the loss is the next thing to tell.
        if (lost_)
            reportLossLater();
        throw Failure(FailureText::outputBufferFull());
    }
    output_.append(bytes.data(), bytes.size());
    if (!flushOutput())
        loseDevice();
}

bool SerialLink::waitForRoom(qsizetype size)
{
    const QDeadlineTimer deadline(SendWaitMs);
    while (output_.size() + size > OutputQueueSize) {
        if (deadline.hasExpired())
            return false;
        const int remaining = int(deadline.remainingTime());
        if (output_.isEmpty()) {
            // Larger than the whole queue: it can never fit, and nothing is moving to make room.
            QThread::msleep(quint64(remaining));
            continue;
        }
        const SerialDevice::Wait wait = device_->waitForWritable(remaining);
        if (wait == SerialDevice::Wait::Failed ||
            (wait == SerialDevice::Wait::Ready && !flushOutput())) {
            markLost();
            return false;
        }
    }
    return true;
}

bool SerialLink::flushOutput()
{
    while (!output_.isEmpty()) {
        const qsizetype written = device_->write(output_);
        if (written < 0)
            return false;
        if (written == 0)
            break;
        output_.remove(0, written);
    }
    device_->watchWritable(!output_.isEmpty());
    return true;
}

void SerialLink::writable()
{
    if (holdsDevice() && !flushOutput())
        loseDevice();
}
