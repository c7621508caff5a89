// Host name lookup on Windows: GetAddrInfoW for IPv4, with Winsock's codes and the system's
// texts for them.
#include "tcp/host_resolver.h"

#include "tcp/winsock_session.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h> // brings windows.h in, after itself as it must
#include <ws2tcpip.h>

// After the socket headers, whose types and calls it uses.
#include "tcp/address_answer.h"

namespace {

// Makes sure Winsock is started, then makes one blocking GetAddrInfoW call and copies the first
// IPv4 address out; startup failures, lookup failures and answers without an IPv4 entry all leave
// through failedWith(), with found still false and the code and its text filled in.
HostLookupResult failedWith(int code)
{
    HostLookupResult result;
    result.error = code;
    result.description = WinsockSession::describe(code);
    return result;
}

class WinsockHostResolver final : public HostResolver
{
public:
    HostLookupResult resolve(const QByteArray &asciiName) override
    {
        if (const int started = WinsockSession::ensureStarted())
            return failedWith(started);
        ADDRINFOW hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        ADDRINFOW *answer = nullptr;
        const std::wstring name = QString::fromLatin1(asciiName).toStdWString();
        const int rc = GetAddrInfoW(name.c_str(), nullptr, &hints, &answer);
        if (rc != 0)
            return failedWith(rc);
        const HostLookupResult result = firstIPv4Address(answer);
        FreeAddrInfoW(answer);
        return result;
    }
};

} // namespace

HostLookupResult HostResolver::notFound()
{
    // HostLookup also gives this answer for malformed names, which never reach GetAddrInfoW.
    return failedWith(WSAHOST_NOT_FOUND);
}

std::shared_ptr<HostResolver> HostResolver::system()
{
    return std::make_shared<WinsockHostResolver>();
}
