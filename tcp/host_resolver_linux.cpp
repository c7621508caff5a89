// Host name lookup on a POSIX system: getaddrinfo for IPv4, gai_strerror for its texts.
#include "tcp/host_resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Resolves a name with one blocking getaddrinfo call and copies the first IPv4 address out; every
// failure passes through failedWith(), so a result carries either an address or a code with its
// text, and nothing is kept between calls, which may come from several threads.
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
        // Without a socket type the list would repeat each address once per type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *answer = nullptr;
        const int rc = getaddrinfo(asciiName.constData(), nullptr, &hints, &answer);
        if (rc != 0)
            return failedWith(rc);
        HostLookupResult result;
        for (const addrinfo *ai = answer; ai; ai = ai->ai_next) {
            if (ai->ai_family == AF_INET) {
                result.found = true;
                result.address =
                    ntohl(reinterpret_cast<const sockaddr_in *>(ai->ai_addr)->sin_addr.s_addr);
                break;
            }
        }
        freeaddrinfo(answer);
        // Success without an IPv4 entry is answered as EAI_NONAME.
        return result.found ? result : notFound();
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
