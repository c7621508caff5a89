// Runs the blocking host name lookups of one link on a few threads of its own, so that lookups a
// slow name service holds up cannot pile up a thread each.
//
// At most MaxThreads lookups run at once; the others wait their turn in order. A lookup of a name
// that is already running or waiting joins it instead of asking the name service again. One whose
// asker has stopped waiting before its turn comes is dropped without being run. The threads end
// when nothing is left to run, and nothing waits for them: a name service that never answers holds
// up no one, not even the end of the program.
#pragma once

#include "tcp/host_resolver.h"

#include <QByteArray>

#include <memory>

class LookupRunner
{
public:
    static constexpr int MaxThreads = 4;

    // One asker's interest in an answer; both calls come from a runner thread.
    class Asker
    {
    public:
        virtual ~Asker() = default;
        virtual bool stillWaiting() const = 0;
        virtual void answer(const HostLookupResult &result) = 0;
    };

    explicit LookupRunner(std::shared_ptr<HostResolver> resolver);
    ~LookupRunner();
    LookupRunner(const LookupRunner &) = delete;
    LookupRunner &operator=(const LookupRunner &) = delete;

    // Throws std::system_error when a thread is needed and the system gives none.
    void lookUp(const QByteArray &asciiName, std::shared_ptr<Asker> asker);

private:
    struct State;
    static void work(const std::shared_ptr<State> &state);

    std::shared_ptr<State> state_;
};
