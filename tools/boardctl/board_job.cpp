/*
 * Runs one board's plan over TCP under a single deadline and reports one result. start() arms the
 * timer and starts the TCP task, whose outcome linkDone() folds into attempt_, while timedOut()
 * aborts that task when the deadline passes. finish() stops the timer and hands attempt_ to
 * OnFinished.
 */
#include "board_job.h"

#include "tcp_task.h"

namespace BoardCtl {

BoardJob::BoardJob(const BoardPlan &plan, const RunSettings &settings, QObject *parent)
    : QObject(parent), plan_(plan), settings_(settings)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { timedOut(); });
}

BoardJob::~BoardJob() = default;

void BoardJob::start()
{
    clock_.start();
    deadline_.start(settings_.boardTimeoutMs);
    startTcp();
}

void BoardJob::startTcp()
{
    // A plan without a TCP link finishes right here, inside start(), so OnFinished has to be set
    // before start() is called.
    if (!plan_.tcp)
        return finish(QString());
    runningLink_ = plan_.tcp->text();
    tcp_ = new TcpTask(*plan_.tcp, plan_.tcpSteps(), settings_.timeoutMs, this);
    tcp_->OnFinished = [this](const TaskOutcome &outcome) {
        linkDone(runningLink_, outcome, true);
    };
    tcp_->start();
}

void BoardJob::linkDone(const QString &link, const TaskOutcome &outcome, bool last)
{
    attempt_.outcome.records += outcome.records;
    if (!outcome.ok) {
        attempt_.outcome.ok = false;
        attempt_.outcome.failedStep = outcome.failedStep;
        attempt_.outcome.error = outcome.error;
        attempt_.outcome.retryable = outcome.retryable;
        return finish(link);
    }
    if (last)
        finish(QString());
}

void BoardJob::timedOut()
{
    const QString error =
        QStringLiteral("the board took longer than %1 ms").arg(settings_.boardTimeoutMs);
    if (tcp_)
        tcp_->abort(error, true);
}

void BoardJob::finish(const QString &failedLink)
{
    // Set before the callback runs, the flag also turns back a call made from within OnFinished,
    // which therefore runs at most once.
    if (finished_)
        return;
    finished_ = true;
    deadline_.stop();
    attempt_.failedLink = failedLink;
    attempt_.elapsedMs = clock_.elapsed();
    if (OnFinished)
        OnFinished(attempt_);
}

} // namespace BoardCtl
