// The simulator's exit statuses, each described in velmora-boardsim(1). A signal that stops it
// ends it cleanly, with Done.
#pragma once

namespace BoardSim {

enum class ExitStatus : int
{
    Done = 0,   // stopped by a signal, or printed its help or version
    Failed = 1, // could not start, or could not listen again after a restart
    Usage = 2,  // the command line is wrong
};

constexpr int exitCode(ExitStatus status)
{
    return int(status);
}

} // namespace BoardSim
