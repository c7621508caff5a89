#include "tcp/client_socket.h"

#include "protocol/failure.h"
#include "protocol/wire_text.h"
#include "tcp/host_lookup.h"
#include "tcp/tcp_socket.h"

namespace {

Failure callFailure(int code, const QString &api)
{
    return Failure(FailureText::socketCallError(TcpSocket::systemText(code), code, api));
}

using Outcome = TcpSocket::Transfer::Outcome;

} // namespace

struct ClientSocket::Attempt
{
    explicit Attempt(std::unique_ptr<TcpSocket> newSocket) : socket(std::move(newSocket)) {}
    ~Attempt() { lookup.cancel(); }
    Attempt(const Attempt &) = delete;
    Attempt &operator=(const Attempt &) = delete;

    std::unique_ptr<TcpSocket> socket;
    State state = State::LookingUp;
    HostLookup lookup;
    QByteArray output;
    qsizetype outputSent = 0;
};

ClientSocket::ClientSocket(EventGuard &guard, QObject *parent,
                           std::shared_ptr<HostResolver> resolver)
    : QObject(parent), guard_(guard), lookups_(std::move(resolver))
{
}

ClientSocket::~ClientSocket() = default;

ClientSocket::State ClientSocket::state() const
{
    return attempt_ ? attempt_->state : State::Idle;
}

qsizetype ClientSocket::pendingOutput() const
{
    return attempt_ ? attempt_->output.size() - attempt_->outputSent : 0;
}

void ClientSocket::raise(const std::function<void()> &event)
{
    if (event)
        event();
}

void ClientSocket::raiseError(ErrorEvent event, int code)
{
    if (onError)
        onError(event, code);
}

void ClientSocket::releaseSilently()
{
    attempt_.reset();
}

void ClientSocket::open(const QString &host, std::int32_t port)
{
    if (isConnected())
        return;
    // Taking the low 16 bits of a larger number would connect somewhere the user never typed.
    // Refused before anything else, so a running attempt goes on as if nothing was pressed.
    if (port < 0 || port > 65535)
        throw Failure(QStringLiteral("Port %1 is outside 0 to 65535").arg(port));
    releaseSilently();

    int error = 0;
    std::unique_ptr<TcpSocket> socket = TcpSocket::create(error);
    if (!socket)
        throw callFailure(error, QStringLiteral("socket"));
    socket->limitReceiveBuffer(ReceiveBufferSize);
    attempt_ = std::make_unique<Attempt>(std::move(socket));
    Attempt *const attempt = attempt_.get();
    raise(onLookup);
    if (attempt_.get() != attempt)
        return;

    if (host.isEmpty()) {
        lookupFailed(HostResolver::notFound());
        return;
    }
    startLookup(host, static_cast<std::uint16_t>(port));
}

void ClientSocket::startLookup(const QString &host, std::uint16_t port)
{
    Attempt *const attempt = attempt_.get();
    try {
        attempt->lookup.start(host, lookups_, this,
                              [this, attempt, port](const HostLookupResult &result) {
                                  guard_.run([&] {
                                      if (attempt_.get() != attempt)
                                          return;
                                      if (result.found)
                                          lookupAnswered(result.address, port);
                                      else
                                          lookupFailed(result);
                                  });
                              });
    } catch (...) {
        // No lookup, no attempt: its socket is given up, and open() fails.
        {
            const auto givenUp = std::move(attempt_);
            raise(onDisconnected);
        }
        throw;
    }
}

void ClientSocket::lookupFailed(const HostLookupResult &result)
{
    Attempt *const attempt = attempt_.get();
    raiseError(ErrorEvent::Lookup, result.error);
    if (attempt_.get() == attempt) {
        // The attempt gives its socket up by itself: the window hears the disconnected event.
        const auto givenUp = std::move(attempt_);
        raise(onDisconnected);
    }
    throw Failure(FailureText::socketCallError(result.description, result.error,
                                               QStringLiteral("ASync Lookup")));
}

void ClientSocket::watchReadiness(Attempt *attempt)
{
    // A handler may end the attempt (and so this socket) while it runs: each checks first that
    // its attempt is still the current one.
    attempt->socket->setReadinessHandlers(
        [this, attempt] {
            guard_.run([&] {
                if (attempt_.get() == attempt && attempt->state == State::Established)
                    readable();
            });
        },
        [this, attempt] {
            guard_.run([&] {
                if (attempt_.get() != attempt)
                    return;
                if (attempt->state == State::Connecting)
                    connectFinished();
                else if (attempt->state == State::Established)
                    writable();
            });
        });
}

void ClientSocket::lookupAnswered(std::uint32_t address, std::uint16_t port)
{
    Attempt *const attempt = attempt_.get();
    watchReadiness(attempt);
    attempt->state = State::Connecting;
    raise(onConnecting);
    if (attempt_.get() != attempt)
        return;

    const int code = attempt->socket->startConnect(address, port);
    if (code == 0) {
        // Success or failure is reported by write readiness, even for an immediate success.
        attempt->socket->watchWritable(true);
        return;
    }
    {
        const auto givenUp = std::move(attempt_);
        raise(onDisconnected);
    }
    throw callFailure(code, QStringLiteral("connect"));
}

void ClientSocket::connectFinished()
{
    Attempt *const attempt = attempt_.get();
    if (const int error = attempt->socket->takePendingError()) {
        raiseError(ErrorEvent::Connect, error);
        if (attempt_.get() == attempt)
            releaseSilently();
        throw Failure(FailureText::asynchronousSocketError(error));
    }
    attempt->state = State::Established;
    attempt->socket->watchWritable(false);
    attempt->socket->watchReadable(true);
    raise(onConnected);
    if (attempt_.get() == attempt && attempt->state == State::Established)
        raise(onWritable);
}

void ClientSocket::failConnection(ErrorEvent event, int code, const QString &message)
{
    Attempt *const attempt = attempt_.get();
    raiseError(event, code);
    // The window's handler closes the connection; if nothing did, it is given up here all the
    // same, since a socket that failed cannot be used again.
    if (attempt_.get() == attempt && isConnected())
        close();
    throw Failure(message);
}

void ClientSocket::readable()
{
    TcpSocket &socket = *attempt_->socket;
    // Bytes that arrived before a reset are still there to be read: the window gets them first,
    // and the next notification brings the error.
    if (socket.pendingBytes() > 0) {
        raiseData();
        return;
    }
    if (const int error = socket.takePendingError())
        failConnection(ErrorEvent::Receive, error, FailureText::asynchronousSocketError(error));
    const TcpSocket::Transfer next = socket.peek();
    switch (next.outcome) {
    case Outcome::Moved:
        raiseData();
        return;
    case Outcome::Ended: {
        // The board closed the connection: an orderly end, nothing to report.
        const auto closed = std::move(attempt_);
        raise(onDisconnected);
        return;
    }
    case Outcome::WouldBlock:
        return;
    case Outcome::Failed:
        failConnection(ErrorEvent::Receive, next.error,
                       FailureText::asynchronousSocketError(next.error));
    }
}

void ClientSocket::raiseData()
{
    const QByteArray block = receivePending();
    if (onData)
        onData(block);
}

QByteArray ClientSocket::receivePending()
{
    TcpSocket &socket = *attempt_->socket;
    QByteArray block(socket.pendingBytes(), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < block.size()) {
        const TcpSocket::Transfer step = socket.receive(block.data() + got, block.size() - got);
        if (step.outcome == Outcome::Moved) {
            got += step.bytes;
            continue;
        }
        if (step.outcome == Outcome::Failed)
            failConnection(ErrorEvent::Receive, step.error,
                           callFailure(step.error, QStringLiteral("recv")).text());
        // An orderly end is noticed by the next notification; nothing more is there just now.
        break;
    }
    block.truncate(got);
    return block;
}

void ClientSocket::sendText(const QString &text)
{
    if (!isConnected())
        return;
    const QByteArray bytes = toWireText(text);
    if (bytes.isEmpty())
        return;
    // What the connection has taken since the last writable event makes room first.
    if (!fitsTheQueue(bytes.size()))
        flushOutput();
    if (!fitsTheQueue(bytes.size())) {
        // Not the connection's failure: it stays up, and the queue goes out as it can. Only this
        // send is refused, the way the system refuses one its buffer has no room for.
        throw callFailure(TcpSocket::bufferFullCode(), QStringLiteral("send"));
    }
    attempt_->output.append(bytes);
    flushOutput();
}

bool ClientSocket::fitsTheQueue(qsizetype bytes) const
{
    return pendingOutput() + bytes <= MaxPendingOutput;
}

void ClientSocket::flushOutput()
{
    Attempt *const attempt = attempt_.get();
    while (attempt->outputSent < attempt->output.size()) {
        const TcpSocket::Transfer step =
            attempt->socket->send(attempt->output.constData() + attempt->outputSent,
                                  attempt->output.size() - attempt->outputSent);
        if (step.outcome == Outcome::Failed)
            failConnection(ErrorEvent::Send, step.error,
                           callFailure(step.error, QStringLiteral("send")).text());
        if (step.outcome == Outcome::Moved && step.bytes > 0) {
            attempt->outputSent += step.bytes;
            continue;
        }
        // Full for now: the rest follows when the connection can take it.
        // Drop what has gone so the queue does not grow with everything ever sent.
        if (attempt->outputSent > (1 << 16)) {
            attempt->output.remove(0, attempt->outputSent);
            attempt->outputSent = 0;
        }
        attempt->socket->watchWritable(true);
        return;
    }
    attempt->output.clear();
    attempt->outputSent = 0;
    attempt->socket->watchWritable(false);
}

void ClientSocket::writable()
{
    Attempt *const attempt = attempt_.get();
    if (const int error = attempt->socket->takePendingError())
        failConnection(ErrorEvent::Send, error, FailureText::asynchronousSocketError(error));
    flushOutput();
    if (attempt_.get() == attempt && pendingOutput() == 0)
        raise(onWritable);
}

void ClientSocket::close()
{
    if (!isConnected())
        return;
    // The window hears of the end while the socket still exists, then it is released; a close
    // from inside the handler finds nothing left to close.
    const auto closing = std::move(attempt_);
    raise(onDisconnected);
}
