// The console's TCP socket on Windows: a Winsock socket whose network events are signalled on an
// event object, watched by a QWinEventNotifier on the user-interface thread; codes are Winsock's,
// texts FormatMessageW's.
//
// The events are selected before the connect is issued. Winsock reports a connect's outcome once
// (FD_CONNECT), and a watcher that starts looking only after the connect can miss it for good:
// under Wine a QSocketNotifier made right after connect never hears of a refusal. The event object
// keeps what happened until it is read, whenever the notifier gets to it.
//
// Winsock's events are edges (FD_WRITE comes once after a send found no room, FD_READ once per
// read call); the link expects readiness as a level, as on POSIX. So the socket remembers what
// the events said and raises a handler for as long as the level it watches holds.
#include "tcp/tcp_socket.h"

#include "tcp/winsock_session.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h> // brings windows.h in, after itself as it must
#include <ws2tcpip.h>

#include <QWinEventNotifier>

#include <climits>
#include <memory>

namespace {

TcpSocket::Transfer moved(int bytes)
{
    return {TcpSocket::Transfer::Outcome::Moved, qsizetype(bytes), 0};
}

TcpSocket::Transfer failedWith(int code)
{
    if (code == WSAEWOULDBLOCK)
        return {TcpSocket::Transfer::Outcome::WouldBlock, 0, 0};
    return {TcpSocket::Transfer::Outcome::Failed, 0, code};
}

int callSize(qsizetype size)
{
    return int(qMin<qsizetype>(size, INT_MAX));
}

class WinsockTcpSocket final : public TcpSocket
{
public:
    WinsockTcpSocket(SOCKET socket, WSAEVENT event) : socket_(socket), event_(event)
    {
        notifier_ = new QWinEventNotifier(event_);
        // The event object lives exactly as long as the notifier that waits on it.
        QObject::connect(notifier_, &QObject::destroyed, [event] { WSACloseEvent(event); });
        QObject::connect(notifier_, &QWinEventNotifier::activated, notifier_,
                         [this, alive = alive_] {
                             if (*alive)
                                 eventsArrived();
                         });
    }

    ~WinsockTcpSocket() override
    {
        *alive_ = false;
        // The socket may be given up from inside its own notifier's signal, so the notifier
        // cannot be deleted on the spot.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        WSAEventSelect(socket_, nullptr, 0);
        closesocket(socket_);
    }

    void limitReceiveBuffer(int bytes) override
    {
        setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char *>(&bytes),
                   sizeof bytes);
    }

    int startConnect(std::uint32_t address, std::uint16_t port) override
    {
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = htons(port);
        destination.sin_addr.s_addr = htonl(address);
        if (::connect(socket_, reinterpret_cast<const sockaddr *>(&destination),
                      sizeof destination) == 0) {
            // Done at once: told the same way as a connect that takes its time.
            connectSettled_ = true;
            canWrite_ = true;
            WSASetEvent(event_);
            return 0;
        }
        const int code = WSAGetLastError();
        return code == WSAEWOULDBLOCK ? 0 : code;
    }

    int takePendingError() override
    {
        const int error = pendingError_;
        pendingError_ = 0;
        return error;
    }

    qsizetype pendingBytes() override
    {
        u_long count = 0;
        if (ioctlsocket(socket_, FIONREAD, &count) != 0)
            return 0;
        return qsizetype(count);
    }

    Transfer send(const char *data, qsizetype size) override
    {
        const int n = ::send(socket_, data, callSize(size), 0);
        if (n != SOCKET_ERROR)
            return moved(n);
        const int code = WSAGetLastError();
        if (code == WSAEWOULDBLOCK)
            canWrite_ = false; // FD_WRITE tells when there is room again
        return failedWith(code);
    }

    Transfer receive(char *data, qsizetype size) override
    {
        return received(::recv(socket_, data, callSize(size), 0));
    }

    Transfer peek() override
    {
        char probe;
        return received(::recv(socket_, &probe, 1, MSG_PEEK));
    }

    void setReadinessHandlers(std::function<void()> readable,
                              std::function<void()> writable) override
    {
        readable_ = std::move(readable);
        writable_ = std::move(writable);
        notifier_->setEnabled(true);
    }

    void watchReadable(bool on) override
    {
        watchReadable_ = on;
        if (on)
            lookAgain();
    }

    void watchWritable(bool on) override
    {
        watchWritable_ = on;
        if (on)
            lookAgain();
    }

private:
    Transfer received(int n)
    {
        if (n > 0)
            return moved(n);
        if (n == 0) {
            closed_ = true;
            return {Transfer::Outcome::Ended, 0, 0};
        }
        return failedWith(WSAGetLastError());
    }

    // Has the notifier run once more on the next turn of the event loop, never inside the call.
    void lookAgain() { WSASetEvent(event_); }

    void remember(const WSANETWORKEVENTS &events)
    {
        const auto noteError = [this](int code) {
            if (code != 0 && pendingError_ == 0)
                pendingError_ = code;
        };
        if (events.lNetworkEvents & FD_CONNECT) {
            connectSettled_ = true;
            noteError(events.iErrorCode[FD_CONNECT_BIT]);
            if (events.iErrorCode[FD_CONNECT_BIT] == 0)
                canWrite_ = true;
        }
        if (events.lNetworkEvents & FD_WRITE) {
            canWrite_ = true;
            noteError(events.iErrorCode[FD_WRITE_BIT]);
        }
        if (events.lNetworkEvents & FD_READ)
            noteError(events.iErrorCode[FD_READ_BIT]);
        if (events.lNetworkEvents & FD_CLOSE) {
            closed_ = true;
            noteError(events.iErrorCode[FD_CLOSE_BIT]);
        }
    }

    bool readableNow() { return closed_ || pendingError_ != 0 || pendingBytes() > 0; }
    bool writableNow() const { return connectSettled_ && (canWrite_ || pendingError_ != 0); }

    void eventsArrived()
    {
        WSANETWORKEVENTS events{};
        // Reading the events also resets the event object.
        if (WSAEnumNetworkEvents(socket_, event_, &events) == 0)
            remember(events);
        const std::shared_ptr<bool> alive = alive_;
        // As with QSocketNotifiers: reading first, then writing; either handler may destroy us.
        if (watchReadable_ && readableNow() && readable_) {
            readable_();
            if (!*alive)
                return;
        }
        if (watchWritable_ && writableNow() && writable_) {
            writable_();
            if (!*alive)
                return;
        }
        // A level that still holds is raised again on the next turn, as a POSIX notifier would.
        if ((watchReadable_ && readableNow()) || (watchWritable_ && writableNow()))
            lookAgain();
    }

    SOCKET socket_;
    WSAEVENT event_;
    QWinEventNotifier *notifier_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::function<void()> readable_;
    std::function<void()> writable_;
    bool watchReadable_ = false;
    bool watchWritable_ = false;
    bool connectSettled_ = false;
    bool canWrite_ = false;
    bool closed_ = false;
    int pendingError_ = 0;
};

} // namespace

std::unique_ptr<TcpSocket> TcpSocket::create(int &error)
{
    error = WinsockSession::ensureStarted();
    if (error != 0)
        return nullptr;
    const SOCKET socket =
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
        error = WSAGetLastError();
        return nullptr;
    }
    const WSAEVENT event = WSACreateEvent();
    // Selecting the events also makes the socket non-blocking.
    if (event == WSA_INVALID_EVENT ||
        WSAEventSelect(socket, event, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        error = WSAGetLastError();
        if (event != WSA_INVALID_EVENT)
            WSACloseEvent(event);
        closesocket(socket);
        return nullptr;
    }
    // An urgent byte is an ordinary byte of the stream here, as on every platform: left out of
    // band it would hide the bytes behind it from the count of what is pending.
    const BOOL urgentInline = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_OOBINLINE, reinterpret_cast<const char *>(&urgentInline),
               sizeof urgentInline);
    error = 0;
    return std::make_unique<WinsockTcpSocket>(socket, event);
}

QString TcpSocket::systemText(int code)
{
    return WinsockSession::describe(code);
}

int TcpSocket::bufferFullCode()
{
    return WSAEWOULDBLOCK;
}
