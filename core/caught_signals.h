// Catching a signal the way nohup, shells and every other POSIX program expect: a signal the
// program was started with ignored stays ignored. `nohup` ignores SIGHUP so that a run outlives
// its terminal, and a shell starts a script's background jobs with SIGINT and SIGQUIT ignored so
// that Ctrl+C at the terminal reaches only the job in front; a handler put over either would
// undo what the caller asked for. The window, the client and the simulator all catch their
// signals here, so the three keep to one rule. Here because core/ is the one layer all three
// link that needs nothing but Qt Core; POSIX systems only.
#pragma once

#include <csignal>

namespace CaughtSignals {

// Whether the signal is ignored now.
bool isIgnored(int signal);

// Installs the handler for the signal unless the signal is ignored; *previous, when given,
// receives what was there either way (to restore it later). Returns whether it installed.
bool catchUnlessIgnored(int signal, const struct sigaction &handler,
                        struct sigaction *previous = nullptr);

} // namespace CaughtSignals
