// Host name lookup on a POSIX system: getaddrinfo for IPv4, gai_strerror for its texts.
#include "tcp/host_resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// After the socket headers, whose types and calls it uses.
#include "tcp/address_answer.h"

namespace {

HostLookupResult failedWith(int code)
{
    HostLookupResult result;
    result.error = code;
    result.description = QString::fromLocal8Bit(gai_strerror(code));
    return result;
}

class PosixHostResolver final : public HostResolver
{
public:
    HostLookupResult resolve(const QByteArray &asciiName) override
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *answer = nullptr;
        const int rc = getaddrinfo(asciiName.constData(), nullptr, &hints, &answer);
        if (rc != 0)
            return failedWith(rc);
        const HostLookupResult result = firstIPv4Address(answer);
        freeaddrinfo(answer);
        return result;
    }
};

} // namespace

HostLookupResult HostResolver::notFound()
{
    return failedWith(EAI_NONAME);
}

std::shared_ptr<HostResolver> HostResolver::system()
{
    return std::make_shared<PosixHostResolver>();
}
