#include "tcp/host_lookup.h"

#include <QByteArray>
#include <QUrl>

#include <mutex>

// The lookup's end of the line to the runner: whether the owner still waits, and the handing
// over of the answer to the owner's thread.
class HostLookup::Channel final : public LookupRunner::Asker,
                                  public std::enable_shared_from_this<Channel>
{
public:
    Channel(QObject *context, Callback callback) : context_(context), callback_(std::move(callback))
    {
    }

    bool stillWaiting() const override
    {
        std::lock_guard lock(mutex_);
        return context_ != nullptr;
    }

    void answer(const HostLookupResult &result) override
    {
        std::lock_guard lock(mutex_);
        if (!context_)
            return;
        // Posted while the lock holds, so the context cannot be destroyed in between; a call
        // whose context is gone by the time it would run is dropped by Qt.
        QMetaObject::invokeMethod(
            context_, [self = shared_from_this(), result] { self->deliver(result); },
            Qt::QueuedConnection);
    }

    // On the owner's thread.
    void cancel()
    {
        {
            std::lock_guard lock(mutex_);
            context_ = nullptr;
        }
        callback_ = nullptr;
    }

private:
    void deliver(const HostLookupResult &result)
    {
        if (!callback_)
            return;
        const Callback callback = std::move(callback_);
        callback_ = nullptr;
        callback(result);
    }

    mutable std::mutex mutex_;
    QObject *context_;  // null once cancelled
    Callback callback_; // only touched on the context's thread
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
    channel_->cancel();
    channel_.reset();
}

void HostLookup::start(const QString &host, LookupRunner &runner, QObject *context,
                       Callback callback)
{
    cancel();
    auto channel = std::make_shared<Channel>(context, std::move(callback));
    if (isMalformedName(host))
        channel->answer(HostResolver::notFound());
    else
        runner.lookUp(asciiForm(host), channel);
    channel_ = std::move(channel);
}
