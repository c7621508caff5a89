// A name service that answers nothing until the test lets it: each lookup blocks its thread
// until release(), then finds every name at 127.0.0.1. No name server is ever asked.
#pragma once

#include "tcp/host_resolver.h"

#include <QByteArrayList>

#include <condition_variable>
#include <mutex>

class BlockingResolver : public HostResolver
{
public:
    HostLookupResult resolve(const QByteArray &asciiName) override
    {
        std::unique_lock lock(mutex_);
        asked_.append(asciiName);
        ++blocked_;
        released_.wait(lock, [this] { return open_; });
        --blocked_;
        HostLookupResult result;
        result.found = true;
        result.address = 0x7F000001;
        return result;
    }

    void release()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        released_.notify_all();
    }

    // The names looked up so far, in the order they were asked.
    QByteArrayList asked() const
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    // Lookups waiting in resolve() just now.
    int blocked() const
    {
        std::lock_guard lock(mutex_);
        return blocked_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    int blocked_ = 0;
    QByteArrayList asked_;
};
