// The result of a lookup's answer, for both platforms' resolvers: the first IPv4 address in the
// list getaddrinfo (or its Windows form) gave, or not found. The list's node type is the
// platform's (addrinfo, ADDRINFOW); the file including this has its socket headers in first.
#pragma once

#include "tcp/host_resolver.h"

template <typename AddressInfo> HostLookupResult firstIPv4Address(const AddressInfo *answer)
{
    for (const AddressInfo *ai = answer; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET) {
            HostLookupResult result;
            result.found = true;
            result.address =
                ntohl(reinterpret_cast<const sockaddr_in *>(ai->ai_addr)->sin_addr.s_addr);
            return result;
        }
    }
    return HostResolver::notFound();
}
