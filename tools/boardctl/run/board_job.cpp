#include "tools/boardctl/run/board_job.h"

#include "tools/boardctl/links/serial_task.h"
#include "tools/boardctl/links/tcp_task.h"

#include <QDateTime>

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
    attempt_.startedMs = QDateTime::currentMSecsSinceEpoch();
    deadline_.start(settings_.boardTimeoutMs);
    legs_ = plan_.legs();
    startLeg(0);
}

void BoardJob::startLeg(qsizetype index)
{
    if (finished_)
        return;
    if (index >= legs_.size())
        return finish(QString());
    leg_ = index;
    const BoardLeg &leg = legs_[index];
    const bool last = index + 1 == legs_.size();
    const auto done = [this, last](const TaskOutcome &outcome) {
        linkDone(runningLink_, outcome, last);
        // The next link starts once this one's own event has unwound; a board that answered
        // unlike what was asked still gets the rest of its steps.
        if ((outcome.ok || outcome.mismatched) && !last && !finished_)
            QMetaObject::invokeMethod(
                this, [this] { startLeg(leg_ + 1); }, Qt::QueuedConnection);
    };
    if (leg.serial) {
        runningLink_ = QStringLiteral("COM%1").arg(*plan_.comNumber());
        delete tcp_;
        tcp_ = nullptr;
        delete serial_;
        serial_ = new SerialTask(*plan_.comNumber(), leg.serialSteps, settings_.timeoutMs, this);
        serial_->onFinished = done;
        serial_->start();
    } else {
        runningLink_ = plan_.tcp()->text();
        delete serial_;
        serial_ = nullptr;
        delete tcp_;
        tcp_ = new TcpTask(*plan_.tcp(), leg.tcpSteps, settings_.timeoutMs, this);
        tcp_->onFinished = done;
        tcp_->start();
    }
}

void BoardJob::interrupt(int graceMs)
{
    if (finished_ || interrupted_)
        return;
    interrupted_ = true;
    if (serial_)
        serial_->stopBeforeNextStep();
    if (tcp_)
        tcp_->stopBeforeNextStep();
    if (!deadline_.isActive() || deadline_.remainingTime() > graceMs)
        deadline_.start(graceMs);
}

void BoardJob::linkDone(const QString &link, const TaskOutcome &outcome, bool last)
{
    for (StepRecord record : outcome.records) {
        record.link = link;
        attempt_.outcome.records << record;
    }
    const bool sound = outcome.ok || outcome.mismatched;
    if (sound && !last && interrupted_) {
        attempt_.outcome.ok = false;
        attempt_.outcome.mismatched = false;
        attempt_.outcome.interrupted = true;
        attempt_.outcome.failedStep = QStringLiteral("connect");
        attempt_.outcome.error = QStringLiteral("interrupted before this link");
        const BoardLeg &next = legs_[leg_ + 1];
        return finish(next.serial ? QStringLiteral("COM%1").arg(*plan_.comNumber())
                                  : plan_.tcp()->text());
    }
    // The first answer unlike what was asked names the failure, unless a link then fails: that
    // ended the attempt, and says whether another could do better.
    if (!outcome.ok && (attempt_.outcome.ok || !outcome.mismatched)) {
        attempt_.outcome.interrupted = outcome.interrupted || stopping_;
        attempt_.outcome.ok = false;
        attempt_.outcome.mismatched = outcome.mismatched;
        attempt_.outcome.failedStep = outcome.failedStep;
        attempt_.outcome.error = outcome.error;
        attempt_.outcome.retryable = outcome.retryable;
        failedLink_ = link;
    }
    if (!sound || last)
        finish(failedLink_);
}

void BoardJob::timedOut()
{
    const QString error =
        interrupted_
            ? QStringLiteral("interrupted during this step")
            : QStringLiteral("the board took longer than %1 ms").arg(settings_.boardTimeoutMs);
    stopping_ = interrupted_;
    if (tcp_)
        tcp_->abort(error, true);
    else if (serial_)
        serial_->abort(error, true);
    // Between its two links no task is there to stop.
    if (finished_)
        return;
    attempt_.outcome.ok = false;
    attempt_.outcome.mismatched = false;
    attempt_.outcome.failedStep = tcp_ ? tcp_->currentStep() : QStringLiteral("connect");
    attempt_.outcome.error = error;
    attempt_.outcome.retryable = !interrupted_;
    attempt_.outcome.interrupted = interrupted_;
    finish(runningLink_);
}

void BoardJob::finish(const QString &failedLink)
{
    if (finished_)
        return;
    finished_ = true;
    deadline_.stop();
    attempt_.failedLink = failedLink;
    attempt_.elapsedMs = clock_.elapsed();
    if (onFinished)
        onFinished(attempt_);
}

} // namespace BoardCtl
