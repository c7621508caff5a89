/*
 * Turns the results of a run into text lines and JSON objects, and returns them without printing
 * or writing anything. Both forms are built from the same BoardReport: the line boils the step
 * records of the last attempt down to counts for each link, while the object keeps every record
 * and the earlier attempts too. Plan and board text is escaped on its way into a line but goes
 * into the objects as it is, since Qt escapes strings when it writes JSON. No state is kept
 * between calls, but planJson() and reportJson() read the clock, so they belong at the moment they
 * describe.
 */
#include "tools/boardctl/report/provision_report.h"

#include "core/app_identity.h"
#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/cli/result_text.h"
#include "tools/boardctl/plan/row_digest.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace BoardCtl {

namespace {

// Port number 5 gives "COM5", and a board without a serial link gives an empty string.
// linkSummary() compares this text with the link of each record, so a change of spelling here
// would make its counts drop to zero.
QString serialName(const BoardPlan &plan)
{
    const auto com = plan.comNumber();
    return com ? QStringLiteral("COM%1").arg(*com) : QString();
}

QString tcpName(const BoardPlan &plan)
{
    const auto tcp = plan.tcp();
    return tcp ? tcp->text() : QString();
}

// The link must match exactly and the step by its start. Errors are not looked at: the counts are
// used for an attempt that ended well.
int countSteps(const QList<StepRecord> &records, const QString &prefix, const QString &link)
{
    return int(std::count_if(records.begin(), records.end(), [&](const StepRecord &record) {
        return record.link == link && record.step.startsWith(prefix);
    }));
}

// Just the count 1 takes the singular, so 0 gives "0 attempts".
QString counted(int count, const QString &one, const QString &many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

// "COM5: 2 set, 3 verified" for one link, or the link alone when it was only reached.
QString linkSummary(const QString &link, const QList<StepRecord> &records)
{
    // The blank at the end of the prefix belongs to the match: it keeps out a step whose first
    // word merely begins with "set".
    const int set = countSteps(records, QStringLiteral("set "), link);
    const int verified = countSteps(records, QStringLiteral("verify "), link);
    QStringList parts;
    if (set > 0)
        parts << QString::number(set) + QStringLiteral(" set");
    if (verified > 0)
        parts << QString::number(verified) + QStringLiteral(" verified");
    if (parts.isEmpty())
        parts << QStringLiteral("reached");
    return link + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// " (attempt 1 set 3 first)": what the attempts before a failed last one gave the board, which
// it may still hold.
QString earlierChanges(const BoardReport &report)
{
    QStringList parts;
    for (qsizetype i = 0; i < report.earlier.size(); ++i) {
        const QList<StepRecord> &records = report.earlier[i].outcome.records;
        // A set step that has an error is not counted, because the board may not have taken it.
        // Attempts that set nothing are left out, but the others keep their own number: if only
        // the second of two set anything, the text names attempt 2.
        const auto set = std::count_if(records.begin(), records.end(), [](const StepRecord &r) {
            return r.step.startsWith(QStringLiteral("set ")) && r.error.isEmpty();
        });
        if (set > 0)
            parts << filled(u"attempt %1 set %2", {QString::number(i + 1), QString::number(set)});
    }
    return parts.isEmpty() ? QString() : u" ("_s + parts.join(QStringLiteral(", ")) + u" first)"_s;
}

// Needs report.plan to be set, as it is dereferenced at once. A failed or interrupted attempt gets
// its link, step and error; one that ended well gets a summary for each link, then the recorded
// values.
QString detail(const BoardReport &report)
{
    const BoardPlan &plan = *report.plan;
    const AttemptOutcome &last = report.last;
    if (!last.outcome.ok) {
        // Every answer unlike what was asked is in the record; the line names the first.
        const auto others =
            std::count_if(last.outcome.records.begin(), last.outcome.records.end(),
                          [](const StepRecord &record) { return !record.error.isEmpty(); });
        // The count takes in the failure the line already names, so it is shown from two upwards:
        // three records with errors give " (3 steps failed)", one gives nothing.
        const QString more =
            others > 1 ? filled(u" (%1 steps failed)", {QString::number(others)}) : QString();
        // The last three places have no separator between them because the two optional texts
        // bring their own leading blank, and vanish without a trace when empty.
        return filled(u"%1: %2: %3%4%5",
                      {last.failedLink, escapedText(last.outcome.failedStep),
                       escapedText(last.outcome.error), more, earlierChanges(report)});
    }
    QStringList links;
    if (plan.comNumber())
        links << linkSummary(serialName(plan), last.outcome.records);
    if (plan.tcp())
        links << linkSummary(tcpName(plan), last.outcome.records);
    // Recorded values belong to no link's counts, so they follow as a part of their own, as in
    // "COM5: 2 set, 3 verified; recorded mc=... vr=...".
    QStringList recorded;
    for (const StepRecord &record : last.outcome.records) {
        if (record.step.startsWith(QStringLiteral("record ")))
            recorded << record.key + u'=' + escapedText(record.value);
    }
    if (!recorded.isEmpty())
        links << QStringLiteral("recorded ") + recorded.join(u' ');
    return links.join(QStringLiteral("; "));
}

// Success is tested first, so an attempt that is ok reads "done" whatever its interrupted flag
// says.
QString outcomeWord(const TaskOutcome &outcome)
{
    if (outcome.ok)
        return QStringLiteral("done");
    return outcome.interrupted ? QStringLiteral("interrupted") : QStringLiteral("failed");
}

QString isoTime(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Two decimals at all times, so 1500 ms gives "1.50 s" and the right-aligned column keeps its
// decimal points in line.
QString secondsText(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 2) + QStringLiteral(" s");
}

// A link the board does not have is left out rather than written empty; with neither link the
// object is empty.
QJsonObject linksJson(const BoardPlan &plan)
{
    QJsonObject links;
    if (plan.comNumber())
        links.insert(QStringLiteral("serial"), serialName(plan));
    if (plan.tcp())
        links.insert(QStringLiteral("tcp"), tcpName(plan));
    return links;
}

// The fields common to run, skipped and not started boards, kept in one place so that the three
// kinds of object agree. The callers add "ok" and whatever else their case needs.
QJsonObject boardBase(const BoardPlan &plan, const QString &outcome)
{
    return {{QStringLiteral("schema"), ReportSchema},
            {QStringLiteral("type"), QStringLiteral("board")},
            {QStringLiteral("board"), plan.name()},
            {QStringLiteral("row"), plan.place()},
            {QStringLiteral("rowKind"),
             plan.fromJson() ? QStringLiteral("board") : QStringLiteral("line")},
            {QStringLiteral("rowDigest"), rowDigest(plan)},
            {QStringLiteral("links"), linksJson(plan)},
            {QStringLiteral("outcome"), outcome}};
}

QJsonArray stepsJson(const QList<StepRecord> &records, const QString &failedStep, bool ok)
{
    QJsonArray steps;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const StepRecord &record = records[i];
        QJsonObject step = recordJson(record);
        step.insert(QStringLiteral("link"), record.link);
        // An empty value is still written when the record has a key, so an empty answer can be
        // told from a step that read nothing.
        if (!record.key.isEmpty())
            step.insert(QStringLiteral("read"), record.value);
        if (!record.expected.isEmpty())
            step.insert(QStringLiteral("expected"), record.expected);
        // A step can fail without an error in its own record, so the last record of a failed
        // attempt also counts as failed when it bears the failed step's name. With three records
        // and the third named as the failed step, the third gets false. If the failed step left no
        // record, this second test marks nothing.
        const bool failed = !record.error.isEmpty() ||
                            (!ok && i + 1 == records.size() && record.step == failedStep);
        step.insert(QStringLiteral("ok"), !failed);
        steps.append(step);
    }
    return steps;
}

// One attempt before the last: its steps, its failure and when it ran.
QJsonObject attemptJson(int number, const AttemptOutcome &attempt)
{
    // The start time comes from the attempt itself, as this object is built only once the board's
    // last attempt is over.
    QJsonObject object{
        {QStringLiteral("attempt"), number},
        {QStringLiteral("outcome"), outcomeWord(attempt.outcome)},
        {QStringLiteral("started"), isoTime(attempt.startedMs)},
        {QStringLiteral("seconds"), double(attempt.elapsedMs) / 1000.0},
        {QStringLiteral("steps"),
         stepsJson(attempt.outcome.records, attempt.outcome.failedStep, attempt.outcome.ok)}};
    if (!attempt.outcome.ok) {
        object.insert(QStringLiteral("failedLink"), attempt.failedLink);
        object.insert(QStringLiteral("failedStep"), attempt.outcome.failedStep);
        object.insert(QStringLiteral("error"), attempt.outcome.error);
    }
    return object;
}

} // namespace

QString reportLine(const BoardReport &report, qsizetype nameWidth)
{
    const bool ok = report.last.outcome.ok;
    const QString word = ok                                ? QStringLiteral("done  ")
                         : report.last.outcome.interrupted ? QStringLiteral("STOPPED")
                                                           : QStringLiteral("FAILED");
    // The name is escaped before it is padded, so nameWidth has to be measured on escaped names.
    // Padding never cuts: a longer name is printed whole and pushes the rest of its line to the
    // right. The widths fit "9 attempts" and "999.99 s" exactly.
    return filled(u"%1  %2  %3  %4  %5\n",
                  {escapedText(report.plan->name()).leftJustified(nameWidth), word.leftJustified(6),
                   counted(report.attempts, QStringLiteral("attempt"), QStringLiteral("attempts"))
                       .leftJustified(10),
                   secondsText(report.last.elapsedMs).rightJustified(8), detail(report)});
}

QString skippedLine(const BoardPlan &plan, qsizetype nameWidth)
{
    return filled(u"%1  skipped: the report resumed from shows it done from this row\n",
                  {escapedText(plan.name()).leftJustified(nameWidth)});
}

QString notStartedLine(const BoardPlan &plan, qsizetype nameWidth)
{
    return filled(u"%1  not started: the run was stopped first\n",
                  {escapedText(plan.name()).leftJustified(nameWidth)});
}

QString summaryLine(const RunSummary &summary)
{
    // Done and failed are shown even at zero, the other counts only above it: two done and one
    // failed of three give "3 boards: 2 done, 1 failed".
    QStringList parts{QString::number(summary.done) + QStringLiteral(" done"),
                      QString::number(summary.failed) + QStringLiteral(" failed")};
    if (summary.interrupted > 0)
        parts << QString::number(summary.interrupted) + QStringLiteral(" interrupted");
    if (summary.skipped > 0)
        parts << QString::number(summary.skipped) + QStringLiteral(" skipped");
    if (summary.notStarted > 0)
        parts << QString::number(summary.notStarted) + QStringLiteral(" not started");
    QString line = counted(summary.total, QStringLiteral("board"), QStringLiteral("boards")) +
                   QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    if (!summary.signal.isEmpty())
        line += QStringLiteral(" (stopped by ") + summary.signal + u')';
    // Counts the addresses, not the boards that share them: one address read from three boards is
    // "1 MAC".
    if (!summary.sharedMacs.isEmpty())
        line += filled(u"; %1 read from more than one board",
                       {counted(int(summary.sharedMacs.size()), QStringLiteral("MAC"),
                                QStringLiteral("MACs"))});
    return line + u'\n';
}

QString encodingLine(const QString &planPath)
{
    return filled(u"%1: read as Windows-1252, since it is not valid UTF-8\n",
                  {escapedText(planPath)});
}

QJsonObject planJson(const QString &path, const Plan &plan)
{
    return {
        {QStringLiteral("schema"), ReportSchema},
        {QStringLiteral("type"), QStringLiteral("plan")},
        {QStringLiteral("program"), QStringLiteral("velmora-boardctl")},
        {QStringLiteral("version"), AppIdentity::version()},
        {QStringLiteral("plan"), path},
        {QStringLiteral("encoding"), plan.encoding == PlanEncoding::Utf8
                                         ? QStringLiteral("utf-8")
                                         : QStringLiteral("windows-1252")},
        {QStringLiteral("boards"), int(plan.boards.size())},
        {QStringLiteral("planDigest"), planDigest(plan)},
        {QStringLiteral("started"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
}

QJsonObject reportJson(const BoardReport &report)
{
    const BoardPlan &plan = *report.plan;
    const AttemptOutcome &last = report.last;
    QJsonObject board = boardBase(plan, outcomeWord(last.outcome));
    board.insert(QStringLiteral("ok"), last.outcome.ok);
    board.insert(QStringLiteral("attempts"), report.attempts);
    // Covers the last attempt alone; the earlier ones carry their own seconds below.
    board.insert(QStringLiteral("seconds"), double(last.elapsedMs) / 1000.0);
    board.insert(QStringLiteral("finished"),
                 QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    board.insert(QStringLiteral("steps"),
                 stepsJson(last.outcome.records, last.outcome.failedStep, last.outcome.ok));
    // The values read for the record ("record mc vr"), by their codes.
    QJsonObject recorded;
    // Collected for a failed board as well, where the text line shows only the failure. A key that
    // comes twice keeps its later value, since insert() replaces.
    for (const StepRecord &record : last.outcome.records) {
        if (record.step.startsWith(QStringLiteral("record ")))
            recorded.insert(record.key, record.value);
    }
    if (!recorded.isEmpty())
        board.insert(QStringLiteral("recorded"), recorded);
    if (!last.outcome.ok) {
        board.insert(QStringLiteral("failedLink"), last.failedLink);
        board.insert(QStringLiteral("failedStep"), last.outcome.failedStep);
        board.insert(QStringLiteral("error"), last.outcome.error);
    }
    if (!report.earlier.isEmpty()) {
        QJsonArray earlier;
        // Attempts are numbered from 1, matching the numbers earlierChanges() puts in the text
        // line.
        for (qsizetype i = 0; i < report.earlier.size(); ++i)
            earlier.append(attemptJson(int(i + 1), report.earlier[i]));
        board.insert(QStringLiteral("earlierAttempts"), earlier);
    }
    return board;
}

// Marked ok because the board counts as done already; the outcome "skipped" tells it from one that
// ran now.
QJsonObject skippedJson(const BoardPlan &plan)
{
    QJsonObject board = boardBase(plan, QStringLiteral("skipped"));
    board.insert(QStringLiteral("ok"), true);
    board.insert(QStringLiteral("reason"),
                 QStringLiteral("the report resumed from shows it done from this row"));
    return board;
}

// Not ok, though nothing failed: a reader that looks at "ok" alone sees that this board still has
// to be done.
QJsonObject notStartedJson(const BoardPlan &plan)
{
    QJsonObject board = boardBase(plan, QStringLiteral("not started"));
    board.insert(QStringLiteral("ok"), false);
    board.insert(QStringLiteral("reason"), QStringLiteral("the run was stopped before it started"));
    return board;
}

// Unlike the text line, the counts are written even at zero, so a reader finds the same fields in
// every summary. The signal and the shared addresses appear only when there are some.
QJsonObject summaryJson(const RunSummary &summary)
{
    QJsonObject object{{QStringLiteral("schema"), ReportSchema},
                       {QStringLiteral("type"), QStringLiteral("summary")},
                       {QStringLiteral("total"), summary.total},
                       {QStringLiteral("done"), summary.done},
                       {QStringLiteral("failed"), summary.failed},
                       {QStringLiteral("interrupted"), summary.interrupted},
                       {QStringLiteral("skipped"), summary.skipped},
                       {QStringLiteral("notStarted"), summary.notStarted},
                       {QStringLiteral("leftOut"), summary.leftOut},
                       {QStringLiteral("exitStatus"), exitCode(summary.exitStatus)},
                       {QStringLiteral("seconds"), double(summary.elapsedMs) / 1000.0}};
    if (!summary.signal.isEmpty())
        object.insert(QStringLiteral("signal"), summary.signal);
    if (!summary.sharedMacs.isEmpty()) {
        QJsonArray macs;
        for (const auto &[mac, boards] : summary.sharedMacs)
            macs.append(
                QJsonObject{{QStringLiteral("mac"), mac},
                            {QStringLiteral("boards"), QJsonArray::fromStringList(boards)}});
        object.insert(QStringLiteral("sharedMacs"), macs);
    }
    return object;
}

} // namespace BoardCtl
