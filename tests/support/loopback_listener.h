// A listening TCP socket on 127.0.0.1 at a port the system picks: the one way the tests' and
// benchmarks' far ends open a board on loopback (and never anywhere else).
#pragma once

#include "tests/support/native_socket.h"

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
    NativeSocket fd = NoSocket;
    std::uint16_t port = 0;
    bool ok() const { return fd != NoSocket; }
};

// The descriptor is NoSocket when the socket could not be opened.
inline LoopbackListener listenOnLoopback(int backlog)
{
    LoopbackListener listener;
    const NativeSocket fd = openStreamSocket();
    if (fd == NoSocket)
        return listener;
    sockaddr_in address = loopbackAddress();
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        closeSocket(fd);
        return listener;
    }
    listener.fd = fd;
    listener.port = ntohs(address.sin_port);
    return listener;
}
