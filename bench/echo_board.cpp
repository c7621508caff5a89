/*
 * Serves a single connection for the object's whole life. The constructor is already listening
 * before it starts the thread, so a client can connect as soon as construction returns; the thread
 * accepts once and replies until the stream ends.
 */
#include "bench/echo_board.h"

#include "tests/support/loopback_listener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

EchoBoard::EchoBoard()
{
    const LoopbackListener listener = listenOnLoopback(1);
    if (!listener.ok()) {
        std::perror("echo board: listen on 127.0.0.1");
        std::exit(1);
    }
    listener_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
}

EchoBoard::~EchoBoard()
{
    // Ends an accept() still waiting, and with the client gone, the read loop.
    ::shutdown(listener_, SHUT_RDWR);
    // The thread uses listener_, so the descriptor is closed only after the join.
    thread_.join();
    ::close(listener_);
}

void EchoBoard::serve()
{
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            // Only CRs count: a request split over two reads gets one reply, and "2;1;\r2;1;\r" in
            // one read gets two.
            if (buffer[i] == '\r' && ::write(fd, "2;1;1;\r\n", 8) != 8)
                break;
        }
    }
    ::close(fd);
}
