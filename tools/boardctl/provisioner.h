// Runs a plan: up to --jobs boards at once, a COM port only ever used by one of them, each
// board in its own attempts (a failed link or a board that did not answer is tried again after
// a pause, up to --retries more times; a board that answered wrongly is not), each one's last
// attempt handed to the report as it settles.
#pragma once

#include "tools/boardctl/board_job.h"
#include "tools/boardctl/cli_options.h"
#include "tools/boardctl/provision_plan.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

namespace BoardCtl {

struct BoardReport
{
    const BoardPlan *plan = nullptr;
    int attempts = 0;
    AttemptOutcome last;
    bool settled = false; // no further attempt will come
};

class Provisioner : public QObject
{
public:
    static constexpr int RetryPauseMs = 1000;

    Provisioner(const Plan &plan, const RunSettings &settings, QObject *parent = nullptr);

    void start();

    const QList<BoardReport> &reports() const { return reports_; }
    int settledCount() const { return settled_; }
    int failedCount() const { return failed_; }
    int runningCount() const { return running_; }

    std::function<void()> OnProgress;
    // A board has had its last attempt; what its steps answered is let go after this returns.
    std::function<void(int index, const BoardReport &report)> OnSettled;
    std::function<void()> OnFinished;

private:
    void fill();
    bool portFree(const BoardPlan &plan) const;
    void launch(int index);
    void attemptDone(int index, const AttemptOutcome &outcome);
    void settle(int index);

    const Plan &plan_;
    RunSettings settings_;
    QList<BoardReport> reports_;
    QList<int> queue_;
    QSet<int> busyPorts_;
    int running_ = 0;
    int pausing_ = 0;
    int settled_ = 0;
    int failed_ = 0;
    bool finished_ = false;
};

} // namespace BoardCtl
