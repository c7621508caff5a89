#include "tools/boardctl/report_stream.h"

#include "tools/boardctl/provision_report.h"

#include <QJsonDocument>

#include <algorithm>

namespace BoardCtl {

ReportStream::ReportStream(const Plan &plan, bool json, Print print)
    : json_(json), print_(std::move(print)), total_(plan.boards.size())
{
    for (const BoardPlan &board : plan.boards)
        nameWidth_ = std::max(nameWidth_, board.name.size());
}

void ReportStream::settled(int index, const BoardReport &report)
{
    if (!json_) {
        waiting_[index] = reportLine(report, nameWidth_);
    } else {
        const QString object =
            QString::fromUtf8(QJsonDocument(reportJson(report)).toJson(QJsonDocument::Compact));
        const bool last = index + 1 == total_;
        waiting_[index] = (index == 0 ? QStringLiteral("{\"boards\": [\n") : QString()) + object +
                          (last ? QStringLiteral("\n],\n") : QStringLiteral(",\n"));
    }
    printInOrder();
}

void ReportStream::printInOrder()
{
    for (auto found = waiting_.find(next_); found != waiting_.end(); found = waiting_.find(next_)) {
        print_(found->second);
        waiting_.erase(found);
        ++next_;
    }
}

void ReportStream::finish(int failed)
{
    const int total = int(total_);
    if (!json_) {
        print_(summaryLine(total, failed));
        return;
    }
    print_(QStringLiteral("\"total\": %1, \"done\": %2, \"failed\": %3}\n")
               .arg(total)
               .arg(total - failed)
               .arg(failed));
}

} // namespace BoardCtl
