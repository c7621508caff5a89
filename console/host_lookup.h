// An asynchronous IPv4 host name lookup whose answer comes back through the event loop.
//
// The system's resolver blocks, so it runs on a short-lived thread of its own; the answer is
// handed to the owner's thread as a queued call. Cancelling (or destroying the lookup) makes sure
// the callback never runs, even when the answer is already on its way.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

struct HostLookupResult
{
    bool found = false;
    std::uint32_t address = 0; // IPv4, host byte order
    int error = 0;             // the resolver's code when not found
    QString description;       // the resolver's text for that code
};

class HostLookup
{
public:
    using Callback = std::function<void(const HostLookupResult &)>;

    HostLookup() = default;
    ~HostLookup();
    HostLookup(const HostLookup &) = delete;
    HostLookup &operator=(const HostLookup &) = delete;

    // The callback runs on context's thread, from its event loop, never inside start().
    void start(const QString &host, QObject *context, Callback callback);
    void cancel();

    // A name that no resolver could find: not a host name by its form. Such names fail without
    // any name server being asked.
    static bool isMalformedName(const QString &host);

private:
    struct Channel;
    std::shared_ptr<Channel> channel_;
};
