// The platform's serial device, as the serial link uses it.
//
// The link keeps the logic (its queue, line framing, event order, losing the device); a device
// only opens, moves bytes and says what happened, in the system's own codes and texts. Each
// platform has one implementation file. Its signals reach the link on the user-interface thread,
// so a device that reads on a thread of its own hands its events over before it raises them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <optional>

// A failure as the system reported it.
struct SystemError
{
    int code = 0;
    QString text;
    // Why the device is refused before the system is asked, said to follow the port's name
    // ("is in use by process 1234 of user maria, lock ..."); empty when the system refused it.
    QString refusal;
};

class SerialDevice : public QObject
{
    Q_OBJECT

public:
    struct LineSettings
    {
        qint32 baudRate = 115200;
        // What the link asks of the device's own queues, where the system lets it ask.
        qsizetype inputQueueSize = 4096;
        qsizetype outputQueueSize = 2048;
    };

    enum class Wait
    {
        Ready,
        TimedOut,
        Failed, // the device hung up or the wait itself failed
    };

    using QObject::QObject;

    // Opens the device for reading and writing, for this program alone: 8 data bits, no parity,
    // one stop bit, no flow control of any kind, DTR and RTS off. On failure the device is closed
    // again and the error says why; a device another program holds gives EBUSY (ERROR_ACCESS_DENIED
    // on Windows).
    virtual std::optional<SystemError> open(const QString &path, const LineSettings &settings) = 0;
    // Releases the device; what it had not written yet is dropped. Raises nothing.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Bytes received and not read yet.
    virtual qsizetype bytesAvailable() const = 0;
    // Up to maxSize of the bytes received, at once; never waits.
    virtual QByteArray read(qsizetype maxSize) = 0;
    // While held, the device raises no readable() and keeps no more input than a bounded queue
    // holds (the system's own, or one of the device's): the rest waits in the system. The next
    // read takes what came meanwhile.
    virtual void holdInput(bool held) = 0;

    // Writes what the device takes at once and returns how much that was (0 when it is full), or
    // -1 when the device failed.
    virtual qsizetype write(QByteArrayView bytes) = 0;
    // Whether writable() is raised when the device has room again.
    virtual void watchWritable(bool watch) = 0;
    // Waits up to timeoutMs for room to write.
    virtual Wait waitForWritable(int timeoutMs) = 0;

    // Whether the device has gone away (an adapter pulled out, a far side closed) rather than
    // only reporting a line error.
    virtual bool isGone() const = 0;
    // Clears a line error so the device reports the next one.
    virtual void clearError() = 0;

signals:
    void readable();
    void writable();
    // The system reported a receive or resource error; isGone() tells which it is.
    void troubled();
};

// The device of this platform.
SerialDevice *createSerialDevice(QObject *parent);
