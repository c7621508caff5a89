// Prints a provisioning report as the boards settle. As text on standard output, in the plan's
// order: a board that settles before those above it waits until they have, so the report reads
// like the plan and holds in memory only the few boards that finished out of turn. As JSON
// Lines (--json on standard output, --report to a file) each board's object goes out as the
// board settles, after a first object naming the plan and before a last one with the totals.
#pragma once

#include "tools/boardctl/report/provision_report.h"
#include "tools/boardctl/report/report_file.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>

namespace BoardCtl {

class ReportStream
{
public:
    using Print = std::function<void(const QString &text)>;

    ReportStream(const Plan &plan, bool json, Print print, ReportFile *file);

    // A settled board's JSON line, LF included. Safe on any thread: it reads only the board's
    // report and its row of the plan.
    static QByteArray boardLine(const BoardReport &report);
    // Whether the run writes JSON lines at all.
    bool writesJson() const { return json_ || file_; }

    void begin(const QString &planPath);
    // Its JSON line is the one the report carries (see BoardReport::jsonLine) if it has one.
    void settled(int index, const BoardReport &report);
    void skipped(int index);
    // A board this run leaves out, so that the text report does not wait for it.
    void passed(int index);
    // A board a stop left untouched: named, so that the report accounts for every row.
    void notStarted(int index);
    void finish(const RunSummary &summary);

private:
    void emitObject(const QJsonObject &object);
    void emitLine(const QByteArray &line);
    void printInOrder();

    const Plan &plan_;
    bool json_;
    Print print_;
    ReportFile *file_;
    qsizetype nameWidth_ = 0;
    int next_ = 0;
    std::map<int, QString> waiting_;
};

} // namespace BoardCtl
