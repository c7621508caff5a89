// Bare sockets for the tests' far ends, through the same few calls on POSIX and on Winsock.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef _WIN32

using NativeSocket = SOCKET;
inline const NativeSocket NoSocket = INVALID_SOCKET;

// The test's own far ends may come before anything of the program has started Winsock.
inline bool startSockets()
{
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

inline NativeSocket openStreamSocket()
{
    startSockets();
    return ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

inline void closeSocket(NativeSocket socket)
{
    ::closesocket(socket);
}

inline void makeNonBlocking(NativeSocket socket)
{
    u_long on = 1;
    ::ioctlsocket(socket, FIONBIO, &on);
}

// > 0 when the socket can be written to within the time, 0 when not.
inline int waitWritable(NativeSocket socket, int timeoutMs)
{
    WSAPOLLFD watch{socket, POLLWRNORM, 0};
    return ::WSAPoll(&watch, 1, timeoutMs);
}

#else

using NativeSocket = int;
inline const NativeSocket NoSocket = -1;

inline NativeSocket openStreamSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

inline void closeSocket(NativeSocket socket)
{
    ::close(socket);
}

inline void makeNonBlocking(NativeSocket socket)
{
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
}

inline int waitWritable(NativeSocket socket, int timeoutMs)
{
    pollfd watch{socket, POLLOUT, 0};
    return ::poll(&watch, 1, timeoutMs);
}

#endif
