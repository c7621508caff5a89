#include "tcp/lookup_runner.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Job
{
    QByteArray name;
    std::vector<std::shared_ptr<LookupRunner::Asker>> askers;

    bool wanted() const
    {
        return std::any_of(askers.begin(), askers.end(),
                           [](const auto &asker) { return asker->stillWaiting(); });
    }
};

} // namespace

struct LookupRunner::State
{
    explicit State(std::shared_ptr<HostResolver> r) : resolver(std::move(r)) {}

    // The next job someone still waits for, now counted as running; null when there is none.
    std::shared_ptr<Job> takeNext()
    {
        while (!waiting.empty()) {
            std::shared_ptr<Job> job = std::move(waiting.front());
            waiting.pop_front();
            if (job->wanted()) {
                running.push_back(job);
                return job;
            }
        }
        return nullptr;
    }

    Job *find(const QByteArray &name)
    {
        for (const auto *jobs : {&running, &waiting}) {
            for (const std::shared_ptr<Job> &job : *jobs) {
                if (job->name == name)
                    return job.get();
            }
        }
        return nullptr;
    }

    const std::shared_ptr<HostResolver> resolver;
    std::mutex mutex;
    std::deque<std::shared_ptr<Job>> waiting;
    std::deque<std::shared_ptr<Job>> running;
    int threads = 0;
};

LookupRunner::LookupRunner(std::shared_ptr<HostResolver> resolver)
    : state_(std::make_shared<State>(std::move(resolver)))
{
}

// The threads hold the state themselves and finish on their own.
LookupRunner::~LookupRunner() = default;

void LookupRunner::lookUp(const QByteArray &asciiName, std::shared_ptr<Asker> asker)
{
    std::lock_guard lock(state_->mutex);
    if (Job *same = state_->find(asciiName)) {
        // Askers who gave up on it go, so a name asked for again and again costs no more.
        std::erase_if(same->askers, [](const auto &a) { return !a->stillWaiting(); });
        same->askers.push_back(std::move(asker));
        return;
    }
    state_->waiting.push_back(std::make_shared<Job>(Job{asciiName, {std::move(asker)}}));
    if (state_->threads >= MaxThreads)
        return;
    // Counted before it starts, so that a burst of lookups cannot start more than the cap.
    ++state_->threads;
    try {
        std::thread([state = state_] { work(state); }).detach();
    } catch (...) {
        --state_->threads;
        state_->waiting.pop_back();
        throw;
    }
}

void LookupRunner::work(const std::shared_ptr<State> &state)
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(state->mutex);
            job = state->takeNext();
            if (!job) {
                --state->threads;
                return;
            }
        }
        const HostLookupResult result = state->resolver->resolve(job->name);
        std::vector<std::shared_ptr<Asker>> askers;
        {
            std::lock_guard lock(state->mutex);
            std::erase(state->running, job);
            askers = std::move(job->askers);
        }
        for (const auto &asker : askers)
            asker->answer(result);
    }
}
