/*
 * Runs one board's steps to the end and only then prints what came of them. runTcp and runSerial
 * each build a task, runToEnd turns its callback into a plain return value by way of a local event
 * loop, and report writes the answers to standard output and the complaints to standard error. The
 * exit status follows the outcome's ok alone.
 */
#include "tools/boardctl/cli/single_board.h"

#include "tools/boardctl/cli/console_output.h"
#include "tools/boardctl/cli/result_text.h"
#include "tools/boardctl/links/serial_task.h"
#include "tools/boardctl/links/tcp_task.h"
#include "tools/boardctl/report/report_schema.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>

namespace BoardCtl {

namespace {

// The task's callback refers to locals of this function, so the task must not finish a second time
// after it has returned.
template <typename Task> TaskOutcome runToEnd(Task &task)
{
    QEventLoop loop;
    TaskOutcome outcome;
    // quit() does nothing to a loop that is not yet running, so a finish inside start() has to be
    // remembered here, or exec() would wait for good.
    bool finished = false;
    task.onFinished = [&](const TaskOutcome &result) {
        outcome = result;
        finished = true;
        loop.quit();
    };
    task.start();
    // A port that does not open fails inside start(), before the loop would run.
    if (!finished)
        loop.exec();
    return outcome;
}

ExitStatus report(const QString &link, const QString &board, const TaskOutcome &outcome,
                  const RunSettings &settings)
{
    if (settings.json) {
        QJsonObject object{{QStringLiteral("schema"), ReportSchema},
                           {QStringLiteral("type"), QStringLiteral("command")},
                           {QStringLiteral("link"), link},
                           {QStringLiteral("board"), board},
                           {QStringLiteral("ok"), outcome.ok},
                           {QStringLiteral("results"), recordsJson(outcome.records)}};
        if (!outcome.notes.isEmpty())
            object.insert(QStringLiteral("notes"), QJsonArray::fromStringList(outcome.notes));
        if (!outcome.ok) {
            object.insert(QStringLiteral("failedStep"), outcome.failedStep);
            object.insert(QStringLiteral("error"), outcome.error);
        }
        printOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
    } else {
        for (const StepRecord &record : outcome.records)
            printOut(recordText(record));
    }
    // A raw line that got no answer prints no text of its own, so it is told here; these messages
    // go out with JSON as well.
    for (const StepRecord &record : outcome.records) {
        if (record.step.startsWith(QStringLiteral("send ")) && record.value.isEmpty())
            printMessage(
                QStringLiteral("%1: no answer within %2 ms").arg(board).arg(settings.timeoutMs));
    }
    for (const QString &note : outcome.notes)
        printMessage(board + QStringLiteral(": ") + note);
    // Every answer unlike what was asked, then the failure that ended the steps, if one did.
    for (const StepRecord &record : outcome.records) {
        if (!record.error.isEmpty())
            printMessage(QStringLiteral("%1: %2: %3").arg(board, record.step, record.error));
    }
    // With mismatched set, the closing message is left out and the loop above speaks for the
    // records.
    if (!outcome.ok && !outcome.mismatched)
        printMessage(QStringLiteral("%1: %2: %3").arg(board, outcome.failedStep, outcome.error));
    return outcome.ok ? ExitStatus::Done : ExitStatus::Failed;
}

} // namespace

ExitStatus runTcp(const TcpInvocation &invocation, const RunSettings &settings)
{
    TcpTask task(invocation.target, invocation.steps, settings.timeoutMs);
    const TaskOutcome outcome = runToEnd(task);
    return report(QStringLiteral("tcp"), invocation.target.text(), outcome, settings);
}

ExitStatus runSerial(const SerialInvocation &invocation, const RunSettings &settings)
{
    // No task is made without a port: a failed "open" outcome is filled in by hand and sent
    // through report(), so the messages, JSON and status keep the form of any other failure.
    if (invocation.comNumber == 0) {
        TaskOutcome missing;
        missing.ok = false;
        missing.failedStep = QStringLiteral("open");
        missing.error = QStringLiteral("no such device");
        return report(QStringLiteral("serial"), invocation.devicePath, missing, settings);
    }
    SerialTask task(invocation.comNumber, invocation.steps, settings.timeoutMs);
    const TaskOutcome outcome = runToEnd(task);
    return report(QStringLiteral("serial"), QStringLiteral("COM%1").arg(invocation.comNumber),
                  outcome, settings);
}

} // namespace BoardCtl
