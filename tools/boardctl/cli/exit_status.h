// The program's exit statuses, each described in velmora-boardctl(1). A run ended by a signal
// exits with 128 and the signal's number (130 SIGINT, 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT).
// Every function that ends in one returns it as an ExitStatus; main() alone turns it into the
// process's number, and the report records that number.
#pragma once

#include "tools/common/signal_status.h"

namespace BoardCtl {

enum class ExitStatus : int
{
    Done = 0,       // every board did what was asked
    Failed = 1,     // a board failed, or did not confirm what it was asked
    Usage = 2,      // the command line or the plan is wrong: nothing was sent
    ReportLost = 3, // the results could not be written (full disk, closed output, a pipe closed
                    // early), whatever the boards did
};

// A run the signal stopped.
constexpr ExitStatus signalExitStatus(int signalNumber)
{
    return ExitStatus(signalExitCode(signalNumber));
}

constexpr bool isSignalExitStatus(ExitStatus status)
{
    return int(status) >= signalExitCode(0);
}

constexpr int exitCode(ExitStatus status)
{
    return int(status);
}

// Whether standard output lost something written to it.
bool outputLost();

} // namespace BoardCtl
