#include "core/caught_signals.h"

namespace CaughtSignals {

namespace {

bool ignores(const struct sigaction &action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

} // namespace

bool isIgnored(int signal)
{
    struct sigaction current
    {
    };
    return ::sigaction(signal, nullptr, &current) == 0 && ignores(current);
}

bool catchUnlessIgnored(int signal, const struct sigaction &handler, struct sigaction *previous)
{
    struct sigaction current
    {
    };
    if (::sigaction(signal, nullptr, &current) != 0)
        return false;
    if (previous)
        *previous = current;
    if (ignores(current))
        return false;
    return ::sigaction(signal, &handler, nullptr) == 0;
}

} // namespace CaughtSignals
