/*
 * Words a board's result as a line of text or as a JSON object. Both forms give the number of
 * attempts but describe only the last one, and both take the links from the plan the report points
 * to, which must be there. In the text, detail tells a failure by its step and error, and a
 * success by counting the step records of each link.
 */
#include "tools/boardctl/provision_report.h"

#include "tools/boardctl/result_text.h"

#include <QJsonArray>

#include <algorithm>

namespace BoardCtl {

namespace {

QString serialName(const BoardPlan &plan)
{
    return plan.comNumber ? QStringLiteral("COM%1").arg(*plan.comNumber) : QString();
}

int countSteps(const QList<StepRecord> &records, const QString &prefix, bool serial)
{
    int count = 0;
    for (const StepRecord &record : records) {
        // The key's first character tells the link: a digit is a parameter and counts for TCP,
        // anything else is a setting and counts for serial. A record without a key falls on the
        // TCP side if its step has the prefix.
        const bool isSetting = !record.key.isEmpty() && !record.key.front().isDigit();
        if (record.step.startsWith(prefix) && isSetting == serial)
            ++count;
    }
    return count;
}

// "COM5: 2 set, 3 verified" for one link, or the link alone when it was only reached.
QString linkSummary(const QString &link, const QList<StepRecord> &records, bool serial)
{
    const int set = countSteps(records, QStringLiteral("set "), serial);
    const int verified = countSteps(records, QStringLiteral("verify "), serial);
    QStringList parts;
    if (set > 0)
        parts << QStringLiteral("%1 set").arg(set);
    if (verified > 0)
        parts << QStringLiteral("%1 verified").arg(verified);
    if (parts.isEmpty())
        parts << QStringLiteral("reached");
    return link + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QString detail(const BoardReport &report)
{
    const BoardPlan &plan = *report.plan;
    const AttemptOutcome &last = report.last;
    // Filling all three in one call keeps a percent sign in the error text from being taken for a
    // place marker.
    if (!last.outcome.ok)
        return QStringLiteral("%1: %2: %3")
            .arg(last.failedLink, last.outcome.failedStep, last.outcome.error);
    QStringList links;
    if (plan.comNumber)
        links << linkSummary(serialName(plan), last.outcome.records, true);
    if (plan.tcp)
        links << linkSummary(plan.tcp->text(), last.outcome.records, false);
    return links.join(QStringLiteral("; "));
}

QString attemptsText(int attempts)
{
    return attempts == 1 ? QStringLiteral("1 attempt")
                         : QStringLiteral("%1 attempts").arg(attempts);
}

QString secondsText(qint64 ms)
{
    // Two decimals for reading: 1234 ms becomes "1.23 s", while reportJson gives 1.234.
    return QStringLiteral("%1 s").arg(double(ms) / 1000.0, 0, 'f', 2);
}

} // namespace

QString reportLine(const BoardReport &report, qsizetype nameWidth)
{
    const bool ok = report.last.outcome.ok;
    // Padding never cuts: a name longer than nameWidth, or "10 attempts" with its 11 characters in
    // a column of 10, pushes the rest of its line to the right.
    return QStringLiteral("%1  %2  %3  %4  %5\n")
        .arg(report.plan->name.leftJustified(nameWidth))
        .arg(ok ? QStringLiteral("done  ") : QStringLiteral("FAILED"))
        .arg(attemptsText(report.attempts).leftJustified(10))
        .arg(secondsText(report.last.elapsedMs).rightJustified(8))
        .arg(detail(report));
}

// Done is worked out as the rest, 12 boards with 2 failed giving 10, so total must count only
// boards that have finished.
QString summaryLine(int total, int failed)
{
    return QStringLiteral("%1 boards: %2 done, %3 failed\n")
        .arg(total)
        .arg(total - failed)
        .arg(failed);
}

QJsonObject reportJson(const BoardReport &report)
{
    const BoardPlan &plan = *report.plan;
    const AttemptOutcome &last = report.last;
    QJsonObject board{{QStringLiteral("board"), plan.name},
                      {QStringLiteral("where"), plan.where},
                      {QStringLiteral("ok"), last.outcome.ok},
                      {QStringLiteral("attempts"), report.attempts},
                      {QStringLiteral("seconds"), double(last.elapsedMs) / 1000.0},
                      {QStringLiteral("results"), recordsJson(last.outcome.records)}};
    if (plan.comNumber)
        board.insert(QStringLiteral("serial"), serialName(plan));
    if (plan.tcp)
        board.insert(QStringLiteral("tcp"), plan.tcp->text());
    // The three failure keys exist only when "ok" is false, so a reader looks at "ok" first.
    if (!last.outcome.ok) {
        board.insert(QStringLiteral("failedLink"), last.failedLink);
        board.insert(QStringLiteral("failedStep"), last.outcome.failedStep);
        board.insert(QStringLiteral("error"), last.outcome.error);
    }
    return board;
}

} // namespace BoardCtl
