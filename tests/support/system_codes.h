// The system's codes and words that the console's failures carry, as the tests expect them:
// errno's and getaddrinfo's on POSIX, Winsock's and FormatMessageW's on Windows. Worked out here
// from the system itself, not through the link's own code.
#pragma once

#include "tcp/tcp_socket.h"

#include <QString>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h> // brings windows.h in, after itself as it must
#else
#include <cerrno>
#include <cstring>
#include <netdb.h>
#endif

namespace SystemCodes {

#ifdef _WIN32

inline constexpr int ConnectionRefused = WSAECONNREFUSED;
inline constexpr int ConnectionReset = WSAECONNRESET;
inline constexpr int HostNotFound = WSAHOST_NOT_FOUND;
inline constexpr int WouldBlock = WSAEWOULDBLOCK;

// What FormatMessageW says of the code, without the line end and the full stop after it.
inline QString description(int code)
{
    wchar_t buffer[512];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(code), 0, buffer, 512, nullptr);
    QString text = QString::fromWCharArray(buffer, int(length));
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u'.'))
        text.chop(1);
    return text;
}

inline QString hostNotFoundText()
{
    return description(HostNotFound);
}

// The words a failed call's report carries: the system's, or the link's own where the system
// has none (Wine lacks several).
inline QString callText(int code)
{
    const QString system = description(code);
    return system.isEmpty() ? TcpSocket::systemText(code) : system;
}

#else

inline constexpr int ConnectionRefused = ECONNREFUSED;
inline constexpr int ConnectionReset = ECONNRESET;
inline constexpr int HostNotFound = EAI_NONAME;
inline constexpr int WouldBlock = EWOULDBLOCK;

inline QString hostNotFoundText()
{
    return QString::fromLocal8Bit(gai_strerror(HostNotFound));
}

inline QString callText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

#endif

} // namespace SystemCodes
