#include "tools/boardctl/provisioner.h"

#include <QTimer>

namespace BoardCtl {

Provisioner::Provisioner(const Plan &plan, const RunSettings &settings, QObject *parent)
    : QObject(parent), plan_(plan), settings_(settings)
{
    for (qsizetype i = 0; i < plan_.boards.size(); ++i) {
        reports_ << BoardReport{&plan_.boards[i], 0, {}, false};
        queue_ << int(i);
    }
}

void Provisioner::start()
{
    fill();
}

bool Provisioner::portFree(const BoardPlan &plan) const
{
    return !plan.comNumber || !busyPorts_.contains(*plan.comNumber);
}

void Provisioner::fill()
{
    for (qsizetype i = 0; i < queue_.size() && running_ < settings_.jobs;) {
        const int index = queue_[i];
        if (!portFree(plan_.boards[index])) {
            ++i;
            continue;
        }
        queue_.removeAt(i);
        launch(index);
    }
    if (OnProgress)
        OnProgress();
    if (finished_ || running_ > 0 || pausing_ > 0 || !queue_.isEmpty())
        return;
    finished_ = true;
    if (OnFinished)
        OnFinished();
}

void Provisioner::launch(int index)
{
    const BoardPlan &plan = plan_.boards[index];
    ++running_;
    ++reports_[index].attempts;
    if (plan.comNumber)
        busyPorts_.insert(*plan.comNumber);
    auto *job = new BoardJob(plan, settings_, this);
    job->OnFinished = [this, index, job](const AttemptOutcome &outcome) {
        job->deleteLater();
        attemptDone(index, outcome);
    };
    job->start();
}

void Provisioner::attemptDone(int index, const AttemptOutcome &outcome)
{
    BoardReport &report = reports_[index];
    report.last = outcome;
    --running_;
    if (report.plan->comNumber)
        busyPorts_.remove(*report.plan->comNumber);
    const bool again =
        !outcome.outcome.ok && outcome.outcome.retryable && report.attempts <= settings_.retries;
    if (!again) {
        settle(index);
    } else {
        ++pausing_;
        QTimer::singleShot(RetryPauseMs, this, [this, index] {
            --pausing_;
            queue_.prepend(index);
            fill();
        });
    }
    // Later, so that the job that just ended has unwound before the next one starts.
    QTimer::singleShot(0, this, [this] { fill(); });
}

void Provisioner::settle(int index)
{
    BoardReport &report = reports_[index];
    report.settled = true;
    ++settled_;
    if (!report.last.outcome.ok)
        ++failed_;
    if (OnSettled)
        OnSettled(index, report);
    // A plan of thousands of boards keeps only what the next one needs.
    report.last.outcome.records = {};
}

} // namespace BoardCtl
