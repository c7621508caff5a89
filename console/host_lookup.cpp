#include "host_lookup.h"

#include <QByteArray>
#include <QUrl>

#include <mutex>
#include <thread>

struct HostLookup::Channel
{
    std::mutex mutex;
    QObject *context = nullptr; // null once cancelled
    Callback callback;          // only touched on the context's thread
};

namespace {

bool isLabelChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

QByteArray asciiForm(const QString &host)
{
    return QUrl::toAce(host);
}

} // namespace

HostLookup::~HostLookup()
{
    cancel();
}

bool HostLookup::isMalformedName(const QString &host)
{
    QByteArray name = asciiForm(host);
    if (name.endsWith('.'))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return true;
    for (const QByteArray &label : name.split('.')) {
        if (label.isEmpty() || label.size() > 63)
            return true;
        for (char c : label) {
            if (!isLabelChar(c))
                return true;
        }
    }
    return false;
}

void HostLookup::cancel()
{
    if (!channel_)
        return;
    {
        std::lock_guard lock(channel_->mutex);
        channel_->context = nullptr;
    }
    channel_->callback = nullptr;
    channel_.reset();
}

void HostLookup::start(const QString &host, const std::shared_ptr<HostResolver> &resolver,
                       QObject *context, Callback callback)
{
    cancel();
    channel_ = std::make_shared<Channel>();
    channel_->context = context;
    channel_->callback = std::move(callback);

    const auto deliver = [](const std::shared_ptr<Channel> &channel, HostLookupResult result) {
        std::lock_guard lock(channel->mutex);
        if (!channel->context)
            return;
        // Posted while the lock holds, so the context cannot be destroyed in between; a call
        // whose context is gone by the time it would run is dropped by Qt.
        QMetaObject::invokeMethod(
            channel->context,
            [channel, result] {
                if (!channel->callback)
                    return;
                const Callback callback = std::move(channel->callback);
                channel->callback = nullptr;
                callback(result);
            },
            Qt::QueuedConnection);
    };

    if (isMalformedName(host)) {
        deliver(channel_, HostResolver::notFound());
        return;
    }
    // Detached: a lookup that hangs on an unanswering name server must not hold up anything,
    // not even the end of the program.
    std::thread([channel = channel_, resolver, name = asciiForm(host), deliver] {
        deliver(channel, resolver->resolve(name));
    }).detach();
}
