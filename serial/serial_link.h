// The settings window's serial port: open by port number, close, send, read complete lines.
//
// The port is taken exclusively, with fixed line settings (115200 baud, 8N1, no flow control, DTR
// and RTS off), through the platform's serial device. Its events are plain callbacks (set by the
// window or the client) rather than Qt signals, each carrying what it tells of: the line event
// hands over the lines it read. The line event comes from the link's own guarded entry points, so
// a failure in its handler travels through our frames up to that guard. The opened and closed
// events come from inside open() and close(), where the link runs them through the guard itself:
// the port is open (or closed) whatever the handler does, and its failure is reported as such,
// never taken for the open's or the close's own.
// Bytes to send wait in a queue of at most 2048 bytes and are written in order while the port is
// open.
//
// A device that disappears while open (a USB adapter pulled out, a pseudo-terminal's far side
// closed) is released at once and reported once; the link still counts as open until close(), so
// the window keeps its port-open state until the user presses "Fechar".
#pragma once

#include "core/event_guard.h"
#include "protocol/line_assembler.h"
#include "serial/line_pacing.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class SerialDevice;

class SerialLink : public QObject
{
    Q_OBJECT

public:
    static constexpr qint32 BaudRate = 115200;
    // What the board's device holds: no line it sends is longer.
    static constexpr qsizetype InputQueueSize = LineAssembler::DeviceInputSize;
    static constexpr qsizetype OutputQueueSize = 2048;
    static constexpr int SendWaitMs = 1000;
    // The shortest time between two line-received events. A line that comes after a quiet spell
    // is raised at once; lines streaming in faster are gathered and raised together, as the
    // device reports several events of one kind that come before they are handled once. Each
    // event costs a log edit and its layout whatever it holds, and at 115200 baud a board can
    // send several hundred lines a second.
    static constexpr int LineEventIntervalMs = 33;
    // A read smaller than this, as lines start to wait for their event, is a trickle: what
    // follows it can wait in the device until the event. A larger one is a stream the device
    // could not hold for an interval, and it goes on being read.
    static constexpr qsizetype TrickleSize = InputQueueSize / 4;

    explicit SerialLink(EventGuard &guard, QObject *parent = nullptr);
    // Releases the device without raising the closed event.
    ~SerialLink() override;

    // The events, each raised only while it is set.
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    // The complete lines a read brought, each without its LF (a run of InputQueueSize bytes
    // without LF counts as a line); what follows the last of them stays queued until its own LF.
    // Never raised with none. `restOfCut` holds one flag a line: true for the rest of a line cut
    // at InputQueueSize, which carries no reply of its own (LineAssembler::takeLines).
    std::function<void(const QList<QByteArray> &lines, const QList<bool> &restOfCut)> onLines;

    // Opens the device of the port number exclusively and raises the opened event as its last step.
    // Throws Failure when the port is already open, has no device, is held by another program or
    // refuses a setting; the device is then released and no event has been raised.
    void open(int portNumber);

    // When open: releases the device, drops any bytes not yet written and raises the closed event.
    // When closed: does nothing.
    void close();

    // Queues every byte for writing, in order, without waiting for them to go out. When the
    // queue cannot take them within SendWaitMs, throws Failure("Output buffer is full. ...") and
    // queues none of them. When closed: does nothing.
    void send(QByteArrayView bytes);

    // Paced (the default, as the windows want it), line events come at most one per
    // LineEventIntervalMs and lines streaming in faster are raised together. Unpaced, for a
    // caller that paints nothing, an event is raised as soon as a read completes a line (or a
    // run of InputQueueSize bytes without LF). A slot already waiting still comes.
    void setPacedLineEvents(bool paced) { pacing_.setPaced(paced); }
    bool pacedLineEvents() const { return pacing_.isPaced(); }

    bool isOpen() const { return open_; }
    // False while closed, and after the device has been lost while open.
    bool holdsDevice() const { return open_ && !lost_; }
    int portNumber() const { return portNumber_; }
    // The port's name, "COM" and the port number.
    QString deviceName() const;
    // Bytes received and not taken as lines yet.
    qsizetype pendingInput() const;
    // Bytes accepted by send() and not written to the device yet.
    qsizetype pendingOutput() const { return output_.size(); }

private:
    void releaseDevice();
    // Runs an event raised from inside a call: its failure is reported, not thrown at the caller.
    void raiseGuarded(const std::function<void()> &event);

    // The device has input, or (slotCame) the line event's slot has come.
    void inputArrived(bool slotCame = false);
    // Returns how many bytes it took.
    qsizetype takeInput(qsizetype most);
    void updateInputHold();
    // Reads everything pending and returns the lines complete in it, with their flags.
    QList<QByteArray> takeLines(QList<bool> *restOfCut);
    void raiseLineEvent();

    void deviceTroubled();
    [[noreturn]] void loseDevice();
    void markLost();
    void reportLossLater();

    bool waitForRoom(qsizetype size);
    // False when the device failed.
    bool flushOutput();
    void writable();

    EventGuard &guard_;
    SerialDevice *device_;
    LineAssembler input_;
    QByteArray output_;
    int portNumber_ = 0;
    // Counts the opens, so that a release queued for a lost device never meets a later opening.
    quint64 session_ = 0;
    bool open_ = false;
    bool lost_ = false;
    // The clock the pacing is told the time by, running from the link's construction.
    QElapsedTimer clock_;
    LinePacing pacing_{LineEventIntervalMs, TrickleSize};
    QTimer heldLineEvent_;
};
