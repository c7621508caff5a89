// The system's host name lookup, behind one small interface: each platform supplies one
// implementation file of it (host_resolver_posix.cpp, host_resolver_windows.cpp), and a test can
// put a resolver of its own in its place.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

struct HostLookupResult
{
    bool found = false;
    std::uint32_t address = 0; // IPv4, host byte order
    int error = 0;             // the resolver's code when not found
    QString description;       // the resolver's text for that code
};

class HostResolver
{
public:
    virtual ~HostResolver() = default;

    // Looks the name (in its ASCII form) up and answers with its first IPv4 address. It may block
    // for as long as the name service takes, so it is only ever called off the user-interface
    // thread, and from several threads at once.
    virtual HostLookupResult resolve(const QByteArray &asciiName) = 0;

    // The answer for a name that no resolver could find, with the system's code and text.
    static HostLookupResult notFound();

    // The platform's own resolver.
    static std::shared_ptr<HostResolver> system();
};
