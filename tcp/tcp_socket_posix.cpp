// The console's TCP socket on a POSIX system: a non-blocking descriptor, watched for readiness
// by QSocketNotifiers on the user-interface thread; codes are errno's, texts strerror's.
#include "tcp/tcp_socket.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool wouldBlock(int code)
{
    return code == EAGAIN || code == EWOULDBLOCK;
}

TcpSocket::Transfer moved(ssize_t bytes)
{
    return {TcpSocket::Transfer::Outcome::Moved, qsizetype(bytes), 0};
}

TcpSocket::Transfer failedWith(int code)
{
    if (wouldBlock(code))
        return {TcpSocket::Transfer::Outcome::WouldBlock, 0, 0};
    return {TcpSocket::Transfer::Outcome::Failed, 0, code};
}

// A call cut short by a signal is simply made again.
template <typename Call> ssize_t retryInterrupted(Call call)
{
    ssize_t n;
    do {
        n = call();
    } while (n < 0 && errno == EINTR);
    return n;
}

class PosixTcpSocket final : public TcpSocket
{
public:
    explicit PosixTcpSocket(int fd) : fd_(fd) {}

    ~PosixTcpSocket() override
    {
        discard(readNotifier_);
        discard(writeNotifier_);
        ::close(fd_);
    }

    void limitReceiveBuffer(int bytes) override
    {
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }

    int startConnect(std::uint32_t address, std::uint16_t port) override
    {
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = htons(port);
        destination.sin_addr.s_addr = htonl(address);
        const ssize_t rc = retryInterrupted([&] {
            return ::connect(fd_, reinterpret_cast<const sockaddr *>(&destination),
                             sizeof destination);
        });
        if (rc == 0 || errno == EINPROGRESS)
            return 0;
        return errno;
    }

    int takePendingError() override
    {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return errno;
        return error;
    }

    qsizetype pendingBytes() override
    {
        int count = 0;
        if (::ioctl(fd_, FIONREAD, &count) != 0)
            return 0;
        return count;
    }

    Transfer send(const char *data, qsizetype size) override
    {
        // A connection the board has reset must fail the call, not raise SIGPIPE.
        const ssize_t n =
            retryInterrupted([&] { return ::send(fd_, data, size_t(size), MSG_NOSIGNAL); });
        return n >= 0 ? moved(n) : failedWith(errno);
    }

    Transfer receive(char *data, qsizetype size) override
    {
        const ssize_t n = retryInterrupted([&] { return ::recv(fd_, data, size_t(size), 0); });
        return received(n);
    }

    Transfer peek() override
    {
        char probe;
        const ssize_t n = retryInterrupted([&] { return ::recv(fd_, &probe, 1, MSG_PEEK); });
        return received(n);
    }

    void setReadinessHandlers(std::function<void()> readable,
                              std::function<void()> writable) override
    {
        discard(readNotifier_);
        discard(writeNotifier_);
        readNotifier_ = watcher(QSocketNotifier::Read, std::move(readable));
        writeNotifier_ = watcher(QSocketNotifier::Write, std::move(writable));
    }

    void watchReadable(bool on) override
    {
        if (readNotifier_)
            readNotifier_->setEnabled(on);
    }

    void watchWritable(bool on) override
    {
        if (writeNotifier_)
            writeNotifier_->setEnabled(on);
    }

private:
    static Transfer received(ssize_t n)
    {
        if (n > 0)
            return moved(n);
        if (n == 0)
            return {Transfer::Outcome::Ended, 0, 0};
        return failedWith(errno);
    }

    QSocketNotifier *watcher(QSocketNotifier::Type type, std::function<void()> handler)
    {
        auto *notifier = new QSocketNotifier(fd_, type);
        notifier->setEnabled(false);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                         [handler = std::move(handler)] { handler(); });
        return notifier;
    }

    static void discard(QSocketNotifier *&notifier)
    {
        if (!notifier)
            return;
        // The socket may be given up from inside its own notifier's signal, so the notifier
        // cannot be deleted on the spot.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }

    int fd_;
    QSocketNotifier *readNotifier_ = nullptr;
    QSocketNotifier *writeNotifier_ = nullptr;
};

} // namespace

std::unique_ptr<TcpSocket> TcpSocket::create(int &error)
{
    // The flags set after the socket is made (SOCK_NONBLOCK and SOCK_CLOEXEC are Linux's and
    // newer systems'); this program starts no other programs, so nothing can inherit it between.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status | O_NONBLOCK) != 0 ||
        ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        error = errno;
        ::close(fd);
        return nullptr;
    }
    // An urgent byte is an ordinary byte of the stream here. Left out of band, it would hide the
    // bytes behind it from the count of what is pending while the socket still reads as ready,
    // and the window would be woken for empty blocks without end.
    const int urgentInline = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_OOBINLINE, &urgentInline, sizeof urgentInline);
    error = 0;
    return std::make_unique<PosixTcpSocket>(fd);
}

QString TcpSocket::systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

int TcpSocket::bufferFullCode()
{
    return EWOULDBLOCK;
}
