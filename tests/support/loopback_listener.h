// A listening TCP socket on 127.0.0.1 at a port the system picks: the one way the tests' and
// benchmarks' far ends open a board on loopback (and never anywhere else).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

inline sockaddr_in loopbackAddress(std::uint16_t port = 0)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

struct LoopbackListener
{
    int fd = -1;
    std::uint16_t port = 0;
    bool ok() const { return fd >= 0; }
};

// The descriptor is -1 when the socket could not be opened.
inline LoopbackListener listenOnLoopback(int backlog)
{
    LoopbackListener listener;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return listener;
    sockaddr_in address = loopbackAddress();
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return listener;
    }
    listener.fd = fd;
    listener.port = ntohs(address.sin_port);
    return listener;
}
