// The console's TCP client: an event-driven, non-blocking IPv4 connection on the UI thread.
//
// Its events are plain callbacks (set by the window) rather than Qt signals, so that a failure in
// a handler travels through our own frames, and so that close() called from inside a handler
// raises the disconnected event nested in that call. The data event carries the bytes it read.
// Every entry point from Qt runs through the EventGuard. After an error event the failure is raised
// out of the entry point (or out of the call that hit it), so it ends in the application's failure
// report.
//
// The system is reached only through TcpSocket and HostResolver, so this state machine is the
// same on every platform.
#pragma once

#include "core/event_guard.h"
#include "tcp/host_resolver.h"
#include "tcp/lookup_runner.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class ClientSocket : public QObject
{
    Q_OBJECT

public:
    enum class ErrorEvent
    {
        Lookup,
        Connect,
        Send,
        Receive,
        Disconnect,
        General
    };
    enum class State
    {
        Idle,
        LookingUp,
        Connecting,
        Established
    };

    // Asked of the system for each new socket, before it connects; it bounds what one data
    // event can find pending (the system doubles it for its bookkeeping).
    static constexpr int ReceiveBufferSize = 16 * 1024;

    // The most sendText() keeps queued for a connection that takes nothing. No message sets it:
    // the command line takes text of any length, and a send that does not fit what is left is
    // refused whole. It holds some 500,000 parameter requests, while the system's own buffer
    // holds more again: far beyond what a board that reads at all leaves unread, and small
    // enough that a board that never reads costs the program no more than this.
    static constexpr qsizetype MaxPendingOutput = 4 * 1024 * 1024;

    explicit ClientSocket(EventGuard &guard, QObject *parent = nullptr,
                          std::shared_ptr<HostResolver> resolver = HostResolver::system());
    // Releases any attempt or connection without raising an event.
    ~ClientSocket() override;

    // The events, each raised only while it is set.
    std::function<void()> onLookup;
    std::function<void()> onConnecting;
    std::function<void()> onConnected;
    std::function<void()> onWritable;
    // Every byte pending on the connection when it became readable, at most one receive buffer.
    std::function<void(const QByteArray &block)> onData;
    std::function<void()> onDisconnected;
    std::function<void(ErrorEvent, int code)> onError;

    // Starts an attempt and returns at once. A running attempt (looking up or connecting) is
    // abandoned silently first; with a connection established it does nothing. Throws Failure
    // when the attempt cannot be started.
    void open(const QString &host, std::int32_t port);

    // With a connection established: raises the disconnected event, then releases the socket.
    // Otherwise does nothing.
    void close();

    // Sends the text's wire bytes, adding nothing. Without a connection it does nothing. Bytes
    // the connection cannot take at once are queued and follow in order. A text that does not
    // fit beside what is queued fails as a send the system refuses for want of room: the send
    // failure is thrown and nothing of the text is queued, while the connection and what was
    // queued before it go on.
    void sendText(const QString &text);

    State state() const;
    bool isConnected() const { return state() == State::Established; }
    // Bytes accepted by sendText() that the connection has not taken yet.
    qsizetype pendingOutput() const;

private:
    struct Attempt;

    void lookupAnswered(std::uint32_t address, std::uint16_t port);
    void startLookup(const QString &host, std::uint16_t port);
    void lookupFailed(const HostLookupResult &result);
    void watchReadiness(Attempt *attempt);
    void connectFinished();
    void readable();
    // Every byte pending on the connection at this moment.
    QByteArray receivePending();
    void raiseData();
    void writable();
    void flushOutput();
    bool fitsTheQueue(qsizetype bytes) const;
    [[noreturn]] void failConnection(ErrorEvent event, int code, const QString &message);
    void releaseSilently();
    static void raise(const std::function<void()> &event);
    void raiseError(ErrorEvent event, int code);

    EventGuard &guard_;
    LookupRunner lookups_;
    std::unique_ptr<Attempt> attempt_;
};
