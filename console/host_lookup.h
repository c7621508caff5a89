// One asynchronous IPv4 host name lookup whose answer comes back through the event loop.
//
// The resolver blocks, so it runs on a short-lived thread of its own; the answer is handed to
// the owner's thread as a queued call. Cancelling (or destroying the lookup) makes sure the
// callback never runs, even when the answer is already on its way.
#pragma once

#include "host_resolver.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HostLookup
{
public:
    using Callback = std::function<void(const HostLookupResult &)>;

    HostLookup() = default;
    ~HostLookup();
    HostLookup(const HostLookup &) = delete;
    HostLookup &operator=(const HostLookup &) = delete;

    // The callback runs on context's thread, from its event loop, never inside start().
    void start(const QString &host, const std::shared_ptr<HostResolver> &resolver, QObject *context,
               Callback callback);
    void cancel();

    // A name that no resolver could find: not a host name by its form. Such names fail without
    // any name server being asked.
    static bool isMalformedName(const QString &host);

private:
    struct Channel;
    std::shared_ptr<Channel> channel_;
};
