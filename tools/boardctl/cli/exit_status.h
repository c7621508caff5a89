// The program's exit statuses, each described in velmora-boardctl(1). A run ended by a signal
// exits with 128 and the signal's number (130 SIGINT, 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT).
#pragma once

namespace BoardCtl::ExitStatus {

inline constexpr int Done = 0;       // every board did what was asked
inline constexpr int Failed = 1;     // a board failed, or did not confirm what it was asked
inline constexpr int Usage = 2;      // the command line or the plan is wrong: nothing was sent
inline constexpr int ReportLost = 3; // the results could not be written (full disk, closed
                                     // output, a pipe closed early), whatever the boards did

} // namespace BoardCtl::ExitStatus

namespace BoardCtl {

// Whether standard output lost something written to it.
bool outputLost();

} // namespace BoardCtl
