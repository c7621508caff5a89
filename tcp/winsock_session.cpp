#include "tcp/winsock_session.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h> // brings windows.h in, after itself as it must

#include <iterator>

namespace {

// Winsock for as long as the program runs: started by the first link or lookup that needs it,
// cleaned up when static objects go at the program's end.
class Session
{
public:
    Session()
    {
        WSADATA data{};
        result_ = WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Session()
    {
        if (result_ == 0)
            WSACleanup();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int result() const { return result_; }

private:
    int result_ = 0;
};

struct OwnWords
{
    int code;
    const char *text;
};

// Only for codes the system cannot describe; worded the way the system words its others.
constexpr OwnWords Fallbacks[] = {
    {WSAEINTR, "Interrupted function call"},
    {WSAEACCES, "Permission denied"},
    {WSAEFAULT, "Bad address"},
    {WSAEINVAL, "Invalid argument"},
    {WSAEMFILE, "Too many open sockets"},
    {WSAEWOULDBLOCK, "Resource temporarily unavailable"},
    {WSAEINPROGRESS, "Operation now in progress"},
    {WSAEALREADY, "Operation already in progress"},
    {WSAENOTSOCK, "Socket operation on nonsocket"},
    {WSAEMSGSIZE, "Message too long"},
    {WSAEAFNOSUPPORT, "Address family not supported by protocol family"},
    {WSAEADDRINUSE, "Address already in use"},
    {WSAEADDRNOTAVAIL, "Cannot assign requested address"},
    {WSAENETDOWN, "Network is down"},
    {WSAENETUNREACH, "Network is unreachable"},
    {WSAENETRESET, "Network dropped connection on reset"},
    {WSAECONNABORTED, "Software caused connection abort"},
    {WSAECONNRESET, "Connection reset by peer"},
    {WSAENOBUFS, "No buffer space available"},
    {WSAEISCONN, "Socket is already connected"},
    {WSAENOTCONN, "Socket is not connected"},
    {WSAESHUTDOWN, "Cannot send after socket shutdown"},
    {WSAETIMEDOUT, "Connection timed out"},
    {WSAECONNREFUSED, "Connection refused"},
    {WSAEHOSTDOWN, "Host is down"},
    {WSAEHOSTUNREACH, "No route to host"},
    {WSASYSNOTREADY, "Network subsystem is unavailable"},
    {WSANOTINITIALISED, "Successful WSAStartup not yet performed"},
    {WSAHOST_NOT_FOUND, "Host not found"},
    {WSATRY_AGAIN, "Nonauthoritative host not found"},
    {WSANO_RECOVERY, "This is a nonrecoverable error"},
    {WSANO_DATA, "Valid name, no data record of requested type"},
};

QString systemWords(int code)
{
    wchar_t buffer[512];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       DWORD(code), 0, buffer, DWORD(std::size(buffer)), nullptr);
    return QString::fromWCharArray(buffer, int(length));
}

// Windows ends its descriptions with "." and a line end; the failure texts put them in the
// middle of a sentence.
QString trimmed(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).unicode() <= u' ' || text.at(end - 1) == u'.'))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

namespace WinsockSession {

int ensureStarted()
{
    static const Session session;
    return session.result();
}

QString describe(int code)
{
    const QString words = trimmed(systemWords(code));
    if (!words.isEmpty())
        return words;
    for (const OwnWords &own : Fallbacks) {
        if (own.code == code)
            return QString::fromLatin1(own.text);
    }
    return QStringLiteral("Unknown error %1").arg(code);
}

} // namespace WinsockSession
