/*
 * Runs a list of steps against one board over its serial port. The port is opened first; then each
 * step sends one request, and its answer is recorded before next() moves on. A failed exchange
 * ends the run through fail(), while a wrong value is only reported through mismatch() and the
 * steps continue. A restart with a wait goes through a loop of probes before the run moves on.
 */
#include "tools/boardctl/links/serial_task.h"

#include "protocol/network_settings_protocol.h"
#include "tools/boardctl/links/reply_lines.h"
#include "tools/boardctl/steps/setting_arguments.h"

#include <QTimer>

namespace BoardCtl {

SerialTask::SerialTask(int comNumber, QList<SerialStep> steps, int timeoutMs, QObject *parent)
    : StepRunner(std::move(steps), QStringLiteral("open"), parent), comNumber_(comNumber),
      timeoutMs_(timeoutMs), client_(timeoutMs, this)
{
}

void SerialTask::start()
{
    client_.open(comNumber_, [this](const ExchangeResult &result) {
        if (!result.ok)
            return fail(result.error, result.retryable);
        next();
    });
}

void SerialTask::run(const SerialStep &step)
{
    // Only a Set step builds a command with a value; the others send the bare code, a Check
    // included, since it reads and compares.
    const QString line = step.kind == SerialStep::Kind::Set
                             ? NetworkSettingsProtocol::setCommand(step.code, step.value)
                             : step.code;
    // The step is captured by copy because the answer comes after run() has returned.
    client_.request(step.code, line, [this, step](const ExchangeResult &result) {
        if (!result.ok)
            return fail(result.error, result.retryable);
        answered(step, result.value);
    });
}

void SerialTask::answered(const SerialStep &step, const QString &value)
{
    const QString key = step.code.toLower();
    switch (step.kind) {
    case SerialStep::Kind::Query:
    case SerialStep::Kind::Record:
    case SerialStep::Kind::Version:
    case SerialStep::Kind::Model:
        record(key, value);
        break;
    case SerialStep::Kind::Set:
        // Recorded before the comparison, so the result shows both the board's value and the
        // wanted one even on a mismatch.
        record(key, value, step.value);
        if (!sameSettingValue(step.code, value, step.value))
            mismatch(QStringLiteral("the board kept %1").arg(quoted(value)));
        break;
    case SerialStep::Kind::Check:
        record(key, value, step.value);
        if (!sameSettingValue(step.code, value, step.value))
            mismatch(QStringLiteral("the board holds %1, not %2")
                         .arg(quoted(value), quoted(step.value)));
        break;
    case SerialStep::Kind::Restart:
        if (step.waitMs > 0) {
            // Returns past the next() below: waitForReturn calls it once the board is back.
            restartClock_.start();
            return waitForReturn(step.waitMs, false);
        }
        record(QString(), value.isEmpty() ? QStringLiteral("answered") : value);
        break;
    case SerialStep::Kind::Factory:
        record(QString(), value.isEmpty() ? QStringLiteral("answered") : value);
        break;
    }
    next();
}

// The serial side never goes away as a connection does: a restarting board is one that stops
// answering. It is back once it has been quiet for a question and answers one again; a board
// that answers throughout has not been seen to restart.
void SerialTask::waitForReturn(int waitMs, bool gone)
{
    // The clock started at the restart's answer and is never reset here, so all probes share one
    // limit.
    const qint64 left = waitMs - restartClock_.elapsed();
    if (left <= 0)
        return fail(QStringLiteral("the board did not come back within %1 ms").arg(waitMs), false);
    const QString code = NetworkSettingsProtocol::FirmwareVersion;
    // The last probe is cut to the time left: with a wait of 5000 ms and 4900 elapsed, it gets at
    // most 100 ms.
    const int probeMs = int(qMin<qint64>(qMin(ProbeMs, timeoutMs_), left));
    client_.request(
        code, code,
        [this, waitMs, gone](const ExchangeResult &result) {
            if (result.ok && gone) {
                record(QString(), QStringLiteral("back after %1 ms").arg(restartClock_.elapsed()));
                return next();
            }
            // Only silence counts as restarting; a link failure ends the wait at once.
            if (!result.ok && !result.timedOut)
                return fail(result.error, result.retryable);
            if (!result.ok)
                return waitForReturn(waitMs, true);
            // An answer before any silence means the board has not gone down yet, so the next
            // probe comes after a pause.
            QTimer::singleShot(RetryGapMs, this, [this, waitMs] { waitForReturn(waitMs, false); });
        },
        probeMs);
}

} // namespace BoardCtl
