// The signals that ask a provisioning run to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT; Ctrl+C,
// Ctrl+Break and a closed console on Windows): the first is handed to the event loop, so the run
// can end its boards' exchanges and write its report; a second ends the program at once with
// the status of the first.
#pragma once

#include "tools/boardctl/cli/exit_status.h"

#include <QString>

#include <functional>
#include <memory>

namespace BoardCtl {

struct StopRequest
{
    QString name;          // "SIGTERM"
    ExitStatus exitStatus; // 128 + the signal's number: 143 for SIGTERM
};

class StopSignals
{
public:
    explicit StopSignals(std::function<void(const StopRequest &)> onStop);
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

} // namespace BoardCtl
