#include "client_socket.h"

#include "failure.h"
#include "host_lookup.h"
#include "wire_text.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Failure callFailure(int code, const char *api)
{
    return Failure(FailureText::socketCallError(systemText(code), code, QString::fromLatin1(api)));
}

int pendingError(int fd)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

int bytesPending(int fd)
{
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

// A board that streams faster than the log can take it is held back by TCP itself rather than
// piling up in the kernel: every received block is read and logged whole in one data event, and
// with the system's default buffer (which grows to megabytes) one such event could keep the
// window from answering for a quarter of a second. A board's replies are a few bytes; this is
// never the limit for them.
void limitReceiveBuffer(int fd)
{
    const int size = ClientSocket::ReceiveBufferSize;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

bool wouldBlock(int code)
{
    return code == EAGAIN || code == EWOULDBLOCK;
}

void discard(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    // An attempt may be given up from inside its own notifier's signal, so the notifier
    // cannot be deleted on the spot.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

} // namespace

struct ClientSocket::Attempt
{
    explicit Attempt(int descriptor) : fd(descriptor) {}
    ~Attempt()
    {
        lookup.cancel();
        discard(readNotifier);
        discard(writeNotifier);
        ::close(fd);
    }
    Attempt(const Attempt &) = delete;
    Attempt &operator=(const Attempt &) = delete;

    int fd;
    State state = State::LookingUp;
    HostLookup lookup;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
    QByteArray output;
    qsizetype outputSent = 0;
};

ClientSocket::ClientSocket(EventGuard &guard, QObject *parent) : QObject(parent), guard_(guard) {}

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
    if (OnError)
        OnError(event, code);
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

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw callFailure(errno, "socket");
    limitReceiveBuffer(fd);
    attempt_ = std::make_unique<Attempt>(fd);
    Attempt *const attempt = attempt_.get();
    raise(OnLookup);
    if (attempt_.get() != attempt)
        return;

    if (host.isEmpty()) {
        lookupFailed(EAI_NONAME, QString::fromLocal8Bit(gai_strerror(EAI_NONAME)));
        return;
    }
    const auto port16 = static_cast<std::uint16_t>(port);
    attempt->lookup.start(host, this, [this, attempt, port16](const HostLookupResult &result) {
        guard_.run([&] {
            if (attempt_.get() != attempt)
                return;
            if (result.found)
                lookupAnswered(result.address, port16);
            else
                lookupFailed(result.error, result.description);
        });
    });
}

void ClientSocket::lookupFailed(int code, const QString &description)
{
    Attempt *const attempt = attempt_.get();
    raiseError(ErrorEvent::Lookup, code);
    if (attempt_.get() == attempt) {
        // The attempt gives its socket up by itself: the window hears the disconnected event.
        const auto givenUp = std::move(attempt_);
        raise(OnDisconnect);
    }
    throw Failure(FailureText::socketCallError(description, code, QStringLiteral("ASync Lookup")));
}

void ClientSocket::lookupAnswered(std::uint32_t address, std::uint16_t port)
{
    Attempt *const attempt = attempt_.get();
    attempt->readNotifier = new QSocketNotifier(attempt->fd, QSocketNotifier::Read);
    attempt->readNotifier->setEnabled(false);
    attempt->writeNotifier = new QSocketNotifier(attempt->fd, QSocketNotifier::Write);
    attempt->writeNotifier->setEnabled(false);
    connect(attempt->readNotifier, &QSocketNotifier::activated, this, [this, attempt] {
        guard_.run([&] {
            if (attempt_.get() == attempt && attempt->state == State::Established)
                readable();
        });
    });
    connect(attempt->writeNotifier, &QSocketNotifier::activated, this, [this, attempt] {
        guard_.run([&] {
            if (attempt_.get() != attempt)
                return;
            if (attempt->state == State::Connecting)
                connectFinished();
            else if (attempt->state == State::Established)
                writable();
        });
    });

    attempt->state = State::Connecting;
    raise(OnConnecting);
    if (attempt_.get() != attempt)
        return;

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr.s_addr = htonl(address);
    int rc;
    do {
        rc = ::connect(attempt->fd, reinterpret_cast<const sockaddr *>(&destination), sizeof destination);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0 || errno == EINPROGRESS) {
        // Success or failure is reported by write readiness, even for an immediate success.
        attempt->writeNotifier->setEnabled(true);
        return;
    }
    const int code = errno;
    {
        const auto givenUp = std::move(attempt_);
        raise(OnDisconnect);
    }
    throw callFailure(code, "connect");
}

void ClientSocket::connectFinished()
{
    Attempt *const attempt = attempt_.get();
    if (const int error = pendingError(attempt->fd)) {
        raiseError(ErrorEvent::Connect, error);
        if (attempt_.get() == attempt)
            releaseSilently();
        throw Failure(FailureText::asynchronousSocketError(error));
    }
    attempt->state = State::Established;
    attempt->writeNotifier->setEnabled(false);
    attempt->readNotifier->setEnabled(true);
    raise(OnConnect);
    if (attempt_.get() == attempt && attempt->state == State::Established)
        raise(OnWrite);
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
    Attempt *const attempt = attempt_.get();
    // Bytes that arrived before a reset are still there to be read: the window gets them first,
    // and the next notification brings the error.
    if (bytesPending(attempt->fd) > 0) {
        raise(OnRead);
        return;
    }
    if (const int error = pendingError(attempt->fd))
        failConnection(ErrorEvent::Receive, error, FailureText::asynchronousSocketError(error));
    char probe;
    const ssize_t got = ::recv(attempt->fd, &probe, 1, MSG_PEEK);
    if (got > 0) {
        raise(OnRead);
        return;
    }
    if (got == 0) {
        // The board closed the connection: an orderly end, nothing to report.
        const auto closed = std::move(attempt_);
        raise(OnDisconnect);
        return;
    }
    const int code = errno;
    if (wouldBlock(code) || code == EINTR)
        return;
    failConnection(ErrorEvent::Receive, code, FailureText::asynchronousSocketError(code));
}

QString ClientSocket::receiveText()
{
    if (!isConnected())
        return QString();
    const int fd = attempt_->fd;
    QByteArray block(bytesPending(fd), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < block.size()) {
        const ssize_t n = ::recv(fd, block.data() + got, static_cast<size_t>(block.size() - got), 0);
        if (n > 0) {
            got += n;
            continue;
        }
        if (n == 0)
            break; // the end of the stream is noticed by the next notification
        const int code = errno;
        if (code == EINTR)
            continue;
        if (wouldBlock(code))
            break;
        failConnection(ErrorEvent::Receive, code,
                       FailureText::socketCallError(systemText(code), code, QStringLiteral("recv")));
    }
    block.truncate(got);
    return fromWireText(block);
}

void ClientSocket::sendText(const QString &text)
{
    if (!isConnected())
        return;
    const QByteArray bytes = toWireText(text);
    if (bytes.isEmpty())
        return;
    attempt_->output.append(bytes);
    flushOutput();
}

void ClientSocket::flushOutput()
{
    Attempt *const attempt = attempt_.get();
    while (attempt->outputSent < attempt->output.size()) {
        const char *data = attempt->output.constData() + attempt->outputSent;
        const auto left = static_cast<size_t>(attempt->output.size() - attempt->outputSent);
        const ssize_t n = ::send(attempt->fd, data, left, MSG_NOSIGNAL);
        if (n > 0) {
            attempt->outputSent += n;
            continue;
        }
        const int code = errno;
        if (n < 0 && code == EINTR)
            continue;
        if (n < 0 && wouldBlock(code)) {
            // Drop what has gone so the queue does not grow with everything ever sent.
            if (attempt->outputSent > (1 << 16)) {
                attempt->output.remove(0, attempt->outputSent);
                attempt->outputSent = 0;
            }
            attempt->writeNotifier->setEnabled(true);
            return;
        }
        failConnection(ErrorEvent::Send, code,
                       FailureText::socketCallError(systemText(code), code, QStringLiteral("send")));
    }
    attempt->output.clear();
    attempt->outputSent = 0;
    attempt->writeNotifier->setEnabled(false);
}

void ClientSocket::writable()
{
    Attempt *const attempt = attempt_.get();
    if (const int error = pendingError(attempt->fd))
        failConnection(ErrorEvent::Send, error, FailureText::asynchronousSocketError(error));
    flushOutput();
    if (attempt_.get() == attempt && pendingOutput() == 0)
        raise(OnWrite);
}

void ClientSocket::close()
{
    if (!isConnected())
        return;
    // The window hears of the end while the socket still exists, then it is released; a close
    // from inside the handler finds nothing left to close.
    const auto closing = std::move(attempt_);
    raise(OnDisconnect);
}
