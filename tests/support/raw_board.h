// A board on 127.0.0.1 made of bare system calls, for faults a socket class would smooth over:
// a reset at an exact byte, a board that stops reading, a close while data is still unread.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QTest>

#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class RawBoard
{
public:
    RawBoard()
    {
        const LoopbackListener listener = listenOnLoopback(8);
        listener_ = listener.fd;
        port_ = listener.port;
    }
    ~RawBoard()
    {
        dropConnection();
        ::close(listener_);
    }
    RawBoard(const RawBoard &) = delete;
    RawBoard &operator=(const RawBoard &) = delete;

    quint16 port() const { return port_; }
    int descriptor() const { return fd_; }

    // Takes the next connection, serving the event loop while it waits.
    bool accept(int timeoutMs = 5000)
    {
        const bool ready = QTest::qWaitFor(
            [this] {
                pollfd p{listener_, POLLIN, 0};
                return ::poll(&p, 1, 0) > 0;
            },
            timeoutMs);
        if (!ready)
            return false;
        dropConnection();
        fd_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return fd_ >= 0;
    }

    // A small receive buffer for the connections accepted from now on, so that a console
    // sending to a board that reads nothing soon finds the connection full.
    void shrinkReceiveBuffer()
    {
        const int size = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }

    bool write(QByteArrayView bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::send(fd_, bytes.data() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // Everything that has arrived, without waiting.
    QByteArray readAvailable()
    {
        QByteArray all;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return all;
            all.append(buffer, n);
        }
    }

    // Serves the event loop until `count` bytes have come from the console.
    QByteArray receive(qsizetype count, int timeoutMs = 5000)
    {
        // Short of the count on time-out: the caller's comparison shows what did come.
        (void)QTest::qWaitFor(
            [&] {
                received_ += readAvailable();
                return received_.size() >= count;
            },
            timeoutMs);
        return received_;
    }

    // An abortive close: the console's side gets a reset.
    void reset()
    {
        const linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        dropConnection();
    }

    // An orderly close (a reset all the same when data the board never read is left over).
    void close() { dropConnection(); }

private:
    void dropConnection()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int listener_ = -1;
    int fd_ = -1;
    quint16 port_ = 0;
    QByteArray received_;
};
