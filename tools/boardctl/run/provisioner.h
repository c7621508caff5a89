// Runs a plan: up to --jobs boards at once, rows that share a link (a COM port, a TCP address)
// one after another in the plan's order, each board in its own attempts (a failed link or a
// board that did not answer is tried again after a pause, up to --retries more times; a board
// that answered wrongly is not), each one's attempts handed to the report as it settles.
//
// Stopped (a signal), it starts no new board and gives the running ones a short while to end
// the exchange they are in; what never started is counted, not run.
//
// The boards at work are shared among a few worker threads (see WorkerPool), each attempt
// running wholly on one of them; the scheduling, the counts and the reports stay on the
// provisioner's own thread, where each attempt's outcome comes back.
#pragma once

#include "tools/boardctl/cli/cli_options.h"
#include "tools/boardctl/plan/provision_plan.h"
#include "tools/boardctl/run/board_job.h"
#include "tools/boardctl/run/link_queues.h"
#include "tools/boardctl/run/worker_pool.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <deque>
#include <functional>
#include <vector>

namespace BoardCtl {

struct BoardReport
{
    const BoardPlan *plan = nullptr;
    int attempts = 0;
    AttemptOutcome last;
    bool settled = false; // no further attempt will come
    // The board's line of a JSON report as of its last attempt, made on the thread the attempt
    // ran on (see Provisioner::jsonLineOf); empty when the run makes none there.
    QByteArray jsonLine;
    // The attempts before the last, oldest first: what a board was given by an attempt that
    // then failed stays on its record.
    QList<AttemptOutcome> earlier;
};

class Provisioner : public QObject
{
public:
    static constexpr int RetryPauseMs = 1000;
    // How long a stopped run waits for the boards at work to end their exchange.
    static constexpr int StopGraceMs = 2000;
    // Boards one worker thread is given before another thread is added, and the threads a run
    // has at most (fewer on a machine with fewer cores).
    static constexpr int JobsPerWorker = 2;
    static constexpr int MaxWorkers = 8;

    static int workersFor(int jobs);

    // Only the boards marked to run are run; the others are left as they are.
    Provisioner(const Plan &plan, QList<bool> toRun, const RunSettings &settings,
                QObject *parent = nullptr);
    ~Provisioner() override;

    void start();
    void stop();

    int toRunCount() const { return toRun_; }
    int settledCount() const { return settled_; }
    int failedCount() const { return failed_; }
    int interruptedCount() const { return interrupted_; }
    int runningCount() const { return running_; }
    bool stopped() const { return stopping_; }

    std::function<void()> onProgress;
    // A board has had its last attempt; what its steps answered is let go after this returns.
    std::function<void(int index, const BoardReport &report)> onSettled;
    std::function<void()> onFinished;
    // Set before start() to have each attempt's report line made as the attempt ends, on its
    // worker thread rather than this one, which all the boards' reports would queue on. Called on
    // several threads at once: it may read only the report it is given.
    std::function<QByteArray(const BoardReport &report)> jsonLineOf;

private:
    void fill();
    void scheduleFill();
    bool heads(int index) const;
    void launch(int index);
    void startJob(int worker, int index, int attempt,
                  const QList<AttemptOutcome> &earlier); // on the worker's thread
    void attemptDone(int worker, int index, const AttemptOutcome &outcome,
                     const QByteArray &jsonLine);
    void release(int index);
    void settle(int index);

    const Plan &plan_;
    RunSettings settings_;
    // The boards at work or pausing before another attempt; a settled board's report is let go
    // once it has been handed on, so that a long plan holds no report a row.
    QHash<int, BoardReport> working_;
    LinkQueues links_;      // each link's boards, the one at work first
    std::deque<int> ready_; // heads of all their links, in the plan's order
    bool fillPosted_ = false;
    int toRun_ = 0;
    int running_ = 0;
    int pausing_ = 0;
    int settled_ = 0;
    int failed_ = 0;
    int interrupted_ = 0;
    bool stopping_ = false;
    bool finished_ = false;
    std::vector<int> busy_; // the boards at work on each worker
    // Each worker's boards at work, by index; touched only on that worker's thread.
    std::vector<QHash<int, BoardJob *>> hosted_;
    // Last: its threads end before anything their work uses goes.
    WorkerPool workers_;
};

} // namespace BoardCtl
