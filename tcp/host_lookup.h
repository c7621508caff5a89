// One asynchronous IPv4 host name lookup whose answer comes back through the event loop.
//
// The resolver blocks, so it runs on the link's LookupRunner; the answer is handed to the
// owner's thread as a queued call. Cancelling (or destroying the lookup) makes sure the callback
// never runs, even when the answer is already on its way, and lets a lookup that has not started
// yet be dropped unasked.
#pragma once

#include "tcp/host_resolver.h"
#include "tcp/lookup_runner.h"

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

    // The callback runs on context's thread, from its event loop, never inside start(). Throws
    // when the lookup cannot be started.
    void start(const QString &host, LookupRunner &runner, QObject *context, Callback callback);
    void cancel();

    // A name that no resolver could find: not a host name by its form. Such names fail without
    // any name server being asked.
    static bool isMalformedName(const QString &host);

private:
    class Channel;
    std::shared_ptr<Channel> channel_;
};
