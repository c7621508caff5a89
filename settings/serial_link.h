// The settings window's serial port: open by port number, close, send, read complete lines.
//
// Its events are plain callbacks set by the window (opened, closed, line received), raised from
// inside open(), close() and the guarded notifier entry points, so a failure in a handler travels
// through our own frames to the guard. The port is taken exclusively, with fixed line settings
// (115200 baud, 8N1, no flow control, DTR and RTS off). Bytes to send wait in a queue of at most
// 2048 bytes and are written in order while the port is open.
//
// A device that disappears while open (a USB adapter pulled out, a pseudo-terminal's far side
// closed) is released at once and reported once; the link still counts as open until close(), so
// the window keeps its port-open state until the user presses "Fechar".
#pragma once

#include "event_guard.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QSerialPort;
class QSocketNotifier;

class SerialLink : public QObject
{
    Q_OBJECT

public:
    static constexpr qint32 BaudRate = 115200;
    static constexpr qsizetype OutputQueueSize = 2048;
    static constexpr int SendWaitMs = 1000;
    // The shortest time between two line-received events. A line that comes after a quiet spell
    // is raised at once; lines streaming in faster are gathered and raised together, as the
    // device reports several events of one kind that come before they are handled once. Each
    // event costs a log edit and its layout whatever it holds, and at 115200 baud a board can
    // send several hundred lines a second.
    static constexpr int RxFlagIntervalMs = 33;

    explicit SerialLink(EventGuard &guard, QObject *parent = nullptr);
    // Releases the device without raising the closed event.
    ~SerialLink() override;

    std::function<void()> OnOpen;
    std::function<void()> OnClose;
    // Raised when the input holds at least one complete (LF-terminated) line.
    std::function<void()> OnRxFlag;

    // Opens the device of the port number exclusively and raises the opened event as its last
    // step. Throws Failure when the port is already open, has no device, is held by another
    // program or refuses a setting; the device is then released and no event has been raised.
    void open(int portNumber);

    // When open: releases the device, drops any bytes not yet written and raises the closed
    // event. When closed: does nothing.
    void close();

    // Queues every byte for writing, in order, without waiting for them to go out. When the
    // queue cannot take them within SendWaitMs, throws Failure("Output buffer is full. ...") and
    // queues none of them. When closed: does nothing.
    void send(QByteArrayView bytes);

    // The pending input up to and including its last LF; the bytes after it stay queued.
    QByteArray readCompleteLines();

    bool isOpen() const { return open_; }
    // False while closed, and after the device has been lost while open.
    bool holdsDevice() const;
    int portNumber() const { return portNumber_; }
    // The port's name, "COM" and the port number.
    QString deviceName() const;
    // Bytes received and not read yet.
    qsizetype pendingInput() const;
    // Bytes accepted by send() and not written to the device yet.
    qsizetype pendingOutput() const;

private:
    void openDevice(const QString &path);
    void takeExclusively();
    void turnModemLinesOff();
    void startWriter();
    void releaseDevice();

    void inputArrived();
    bool holdLineEvent();
    void portError(int error);
    bool deviceGone() const;
    [[noreturn]] void loseDevice();
    void markLost();

    bool waitForRoom(qsizetype size);
    void flushOutput();
    void writable();

    void raise(const std::function<void()> &event);

    EventGuard &guard_;
    QSerialPort *port_;
    QSocketNotifier *writer_ = nullptr;
    QByteArray output_;
    int portNumber_ = 0;
    // Counts the opens, so that a release queued for a lost device never meets a later opening.
    quint64 session_ = 0;
    bool open_ = false;
    bool lost_ = false;
    QElapsedTimer sinceRxFlag_;
    QTimer heldRxFlag_;
    bool inRxFlag_ = false;
    bool rxAgain_ = false;
};
