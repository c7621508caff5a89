#include "tools/boardctl/run/provisioner.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace BoardCtl {

int Provisioner::workersFor(int jobs)
{
    const int most = std::clamp(QThread::idealThreadCount(), 1, MaxWorkers);
    return std::clamp((jobs + JobsPerWorker - 1) / JobsPerWorker, 1, most);
}

Provisioner::Provisioner(const Plan &plan, QList<bool> toRun, const RunSettings &settings,
                         QObject *parent)
    : QObject(parent), plan_(plan), settings_(settings), links_(plan, toRun),
      workers_(workersFor(settings.jobs))
{
    busy_.assign(std::size_t(workers_.size()), 0);
    hosted_.resize(std::size_t(workers_.size()));
    const qsizetype count = plan_.boards.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (toRun.value(i, true))
            ++toRun_;
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (toRun.value(i, true) && heads(int(i)))
            ready_.push_back(int(i));
    }
}

Provisioner::~Provisioner() = default;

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
    // A board posted to a worker before this is started there before this reaches it.
    for (int worker = 0; worker < workers_.size(); ++worker) {
        workers_.post(worker, [this, worker] {
            const QList<BoardJob *> jobs = hosted_[std::size_t(worker)].values();
            for (BoardJob *job : jobs)
                job->interrupt(StopGraceMs);
        });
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
    // A turn starts no more than --jobs boards, so that one turn never runs through a whole
    // plan of boards that fail at once (a port with no device).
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
    const auto least = std::min_element(busy_.begin(), busy_.end());
    ++*least;
    const int worker = int(least - busy_.begin());
    workers_.post(worker,
                  [this, worker, index, attempt = report.attempts, earlier = report.earlier] {
                      startJob(worker, index, attempt, earlier);
                  });
}

void Provisioner::startJob(int worker, int index, int attempt, const QList<AttemptOutcome> &earlier)
{
    QHash<int, BoardJob *> &hosted = hosted_[std::size_t(worker)];
    auto *job = new BoardJob(plan_.boards[index], settings_, workers_.home(worker));
    hosted.insert(index, job);
    job->onFinished = [this, worker, index, attempt, earlier, job,
                       &hosted](const AttemptOutcome &outcome) {
        hosted.remove(index);
        // Once its own calls have unwound.
        job->deleteLater();
        // The board's report should this attempt be its last, as it is unless tried again; the
        // count of attempts does not change until the next one starts.
        const QByteArray line =
            jsonLineOf
                ? jsonLineOf(BoardReport{&plan_.boards[index], attempt, outcome, true, {}, earlier})
                : QByteArray();
        QMetaObject::invokeMethod(
            this,
            [this, worker, index, outcome, line] { attemptDone(worker, index, outcome, line); },
            Qt::QueuedConnection);
    };
    job->start();
}

void Provisioner::attemptDone(int worker, int index, const AttemptOutcome &outcome,
                              const QByteArray &jsonLine)
{
    --busy_[std::size_t(worker)];
    BoardReport &report = working_[index];
    report.last = outcome;
    report.jsonLine = jsonLine;
    --running_;
    const bool again = !stopping_ && !outcome.outcome.ok && outcome.outcome.retryable &&
                       report.attempts <= settings_.retries;
    if (!again) {
        settle(index);
    } else {
        report.earlier << outcome;
        // The board keeps its links through the pause: the next row on them waits for it.
        ++pausing_;
        QTimer::singleShot(RetryPauseMs, this, [this, index] {
            --pausing_;
            // Stopped in the pause, the attempt just kept as an earlier one is the last.
            if (stopping_) {
                working_[index].earlier.removeLast();
                settle(index);
            } else {
                ready_.push_front(index);
            }
            fill();
        });
    }
    fill();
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
