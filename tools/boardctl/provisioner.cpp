#include "tools/boardctl/provisioner.h"

#include <QTimer>

namespace BoardCtl {

Provisioner::Provisioner(const Plan &plan, QList<bool> toRun, const RunSettings &settings,
                         QObject *parent)
    : QObject(parent), plan_(plan), settings_(settings), links_(plan, toRun)
{
    const qsizetype count = plan_.boards.size();
    jobs_.fill(nullptr, count);
    for (qsizetype i = 0; i < count; ++i) {
        if (toRun.value(i, true))
            ++toRun_;
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (toRun.value(i, true) && heads(int(i)))
            ready_.push_back(int(i));
    }
}

Provisioner::~Provisioner()
{
    qDeleteAll(ended_);
}

void Provisioner::start()
{
    fill();
}

void Provisioner::stop()
{
    if (stopping_)
        return;
    stopping_ = true;
    ready_.clear();
    for (BoardJob *job : jobs_) {
        if (job)
            job->interrupt(StopGraceMs);
    }
    scheduleFill();
}

void Provisioner::scheduleFill()
{
    if (fillPosted_)
        return;
    fillPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        fillPosted_ = false;
        fill();
    });
}

bool Provisioner::heads(int index) const
{
    return links_.heads(index);
}

void Provisioner::fill()
{
    // Called from the event loop only: the jobs that ended have unwound.
    qDeleteAll(ended_);
    ended_.clear();
    // Boards that fail at once (a port with no device) end inside launch(): a turn starts no more
    // than --jobs of them, so that one turn never runs through a whole plan.
    int launched = 0;
    while (!stopping_ && !ready_.empty() && running_ < settings_.jobs &&
           launched < settings_.jobs) {
        const int index = ready_.front();
        ready_.pop_front();
        launch(index);
        ++launched;
    }
    if (!stopping_ && !ready_.empty() && running_ < settings_.jobs)
        scheduleFill();
    if (onProgress)
        onProgress();
    const bool pending = stopping_ ? false : (pausing_ > 0 || !ready_.empty());
    if (finished_ || running_ > 0 || pending)
        return;
    finished_ = true;
    if (onFinished)
        onFinished();
}

void Provisioner::launch(int index)
{
    ++running_;
    BoardReport &report = working_[index];
    report.plan = &plan_.boards[index];
    ++report.attempts;
    auto *job = new BoardJob(plan_.boards[index], settings_, this);
    jobs_[index] = job;
    job->onFinished = [this, index, job](const AttemptOutcome &outcome) {
        jobs_[index] = nullptr;
        ended_ << job;
        attemptDone(index, outcome);
    };
    job->start();
}

void Provisioner::attemptDone(int index, const AttemptOutcome &outcome)
{
    BoardReport &report = working_[index];
    report.last = outcome;
    --running_;
    const bool again = !stopping_ && !outcome.outcome.ok && outcome.outcome.retryable &&
                       report.attempts <= settings_.retries;
    if (!again) {
        settle(index);
    } else {
        // The board keeps its links through the pause: the next row on them waits for it.
        ++pausing_;
        QTimer::singleShot(RetryPauseMs, this, [this, index] {
            --pausing_;
            if (stopping_)
                settle(index);
            else
                ready_.push_front(index);
            fill();
        });
    }
    // Later, so that the job that just ended has unwound before the next one starts.
    scheduleFill();
}

// The next row on each of the board's links may start once it heads all of its own.
void Provisioner::release(int index)
{
    const QList<int> candidates = links_.release(index);
    for (int next : candidates) {
        if (heads(next) && !ready_.empty() && ready_.back() == next)
            continue;
        if (heads(next))
            ready_.push_back(next);
    }
}

void Provisioner::settle(int index)
{
    BoardReport report = working_.take(index);
    report.settled = true;
    ++settled_;
    if (report.last.outcome.interrupted)
        ++interrupted_;
    else if (!report.last.outcome.ok)
        ++failed_;
    release(index);
    if (onSettled)
        onSettled(index, report);
}

} // namespace BoardCtl
