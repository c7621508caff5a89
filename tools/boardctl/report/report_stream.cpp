/*
 * Sends each board's result down two paths: JSON goes out at once, to the file and, with json set,
 * to print_, while text waits its turn. The text path keeps finished lines in waiting_ by plan
 * index, and next_ is the first index not yet printed. Every board therefore has to be reported
 * once through settled, skipped, notStarted or passed, or the lines after it stay back until
 * finish. begin comes before the boards and finish after them.
 */
#include "tools/boardctl/report/report_stream.h"

#include "tools/boardctl/cli/plain_text.h"

#include <QJsonDocument>

#include <algorithm>

namespace BoardCtl {

ReportStream::ReportStream(const Plan &plan, bool json, Print print, ReportFile *file)
    : plan_(plan), json_(json), print_(std::move(print)), file_(file)
{
    // The widest name is measured in its escaped form, as that is what gets printed, so the
    // columns line up from the first line on.
    for (const BoardPlan &board : plan.boards)
        nameWidth_ = std::max(nameWidth_, escapedText(board.name()).size());
}

QByteArray ReportStream::boardLine(const BoardReport &report)
{
    return QJsonDocument(reportJson(report)).toJson(QJsonDocument::Compact) + '\n';
}

void ReportStream::emitObject(const QJsonObject &object)
{
    // A text report with no file has no use for the JSON.
    if (writesJson())
        emitLine(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void ReportStream::emitLine(const QByteArray &line)
{
    if (file_)
        file_->writeLine(line);
    if (json_)
        print_(QString::fromUtf8(line));
}

void ReportStream::begin(const QString &planPath)
{
    emitObject(planJson(planPath, plan_));
    if (!json_ && plan_.encoding == PlanEncoding::Windows1252)
        print_(encodingLine(planPath));
}

// A line the report already carries is sent as it is; otherwise it is built here, and only if
// something takes JSON.
void ReportStream::settled(int index, const BoardReport &report)
{
    if (!report.jsonLine.isEmpty())
        emitLine(report.jsonLine);
    else if (writesJson())
        emitLine(boardLine(report));
    if (!json_) {
        waiting_[index] = reportLine(report, nameWidth_);
        printInOrder();
    }
}

void ReportStream::skipped(int index)
{
    emitObject(skippedJson(plan_.boards[index]));
    if (!json_) {
        waiting_[index] = skippedLine(plan_.boards[index], nameWidth_);
        printInOrder();
    }
}

void ReportStream::notStarted(int index)
{
    emitObject(notStartedJson(plan_.boards[index]));
    if (!json_) {
        waiting_[index] = notStartedLine(plan_.boards[index], nameWidth_);
        printInOrder();
    }
}

void ReportStream::passed(int index)
{
    if (!json_) {
        // An empty text fills the board's place, so printInOrder steps over it without printing.
        waiting_[index] = QString();
        printInOrder();
    }
}

void ReportStream::printInOrder()
{
    // If board 2 settles first, it waits. Board 0 then prints and next_ becomes 1; when board 1
    // settles, 1 and 2 print together and next_ is 3.
    for (auto found = waiting_.find(next_); found != waiting_.end(); found = waiting_.find(next_)) {
        if (!found->second.isEmpty())
            print_(found->second);
        waiting_.erase(found);
        ++next_;
    }
}

void ReportStream::finish(const RunSummary &summary)
{
    // What waits behind boards that never started goes out now, still in the plan's order.
    for (const auto &[index, text] : waiting_) {
        if (!text.isEmpty())
            print_(text);
    }
    waiting_.clear();
    emitObject(summaryJson(summary));
    if (!json_)
        print_(summaryLine(summary));
}

} // namespace BoardCtl
