// One attempt at one board of a plan: its serial steps over its COM port, then its TCP steps
// (with a restart: each link's writes, the restart, then each link's checks and records), all
// within the board's time limit. Whichever link fails first ends the attempt; an answer
// unlike what was asked does not, so every step of the board is made and reported.
#pragma once

#include "tools/boardctl/cli/cli_options.h"
#include "tools/boardctl/links/task_outcome.h"
#include "tools/boardctl/plan/provision_plan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace BoardCtl {

class SerialTask;
class TcpTask;

struct AttemptOutcome
{
    TaskOutcome outcome;
    QString failedLink; // "COM5" or "127.0.0.1:2051"; empty when the attempt succeeded
    qint64 elapsedMs = 0;
    qint64 startedMs = 0; // since the epoch, UTC
};

class BoardJob : public QObject
{
public:
    BoardJob(const BoardPlan &plan, const RunSettings &settings, QObject *parent = nullptr);
    ~BoardJob() override;

    void start();
    // Ends the attempt after the exchange under way, or after graceMs at the latest.
    void interrupt(int graceMs);

    std::function<void(const AttemptOutcome &)> onFinished;

private:
    void startLeg(qsizetype index);
    void linkDone(const QString &link, const TaskOutcome &outcome, bool last);
    void timedOut();
    void finish(const QString &failedLink);

    const BoardPlan &plan_;
    QList<BoardLeg> legs_;
    qsizetype leg_ = 0;
    RunSettings settings_;
    SerialTask *serial_ = nullptr;
    TcpTask *tcp_ = nullptr;
    QTimer deadline_;
    QElapsedTimer clock_;
    AttemptOutcome attempt_;
    QString runningLink_;
    QString failedLink_; // the link of the failure the attempt is reported by
    bool finished_ = false;
    bool interrupted_ = false;
    bool stopping_ = false; // the abort under way is the stop's, not the board's fault
};

} // namespace BoardCtl
