// The status a program ends with when a signal stops it, as a shell reports one that a signal
// killed: 128 and the signal's number (130 for SIGINT, 143 for SIGTERM).
#pragma once

inline constexpr int signalExitCode(int signalNumber)
{
    return 128 + signalNumber;
}
