// The report of a provisioning run, one board at a time: a line per board (its name, done or
// failed, its attempts and the time of the last, and what was set and verified over which link,
// or the link, step and error it failed at), then a total; or the same as JSON Lines, a first
// object that names the plan, one object a board and a last one with the totals, each object
// marked with the report's schema version. Names and values from the plan or a board are put
// in whole, in one formatting step, with their control characters spelt out.
#pragma once

#include "tools/boardctl/cli/exit_status.h"
#include "tools/boardctl/report/report_schema.h"
#include "tools/boardctl/run/provisioner.h"

#include <QJsonObject>
#include <QString>

namespace BoardCtl {

struct RunSummary
{
    int total = 0; // the boards this run was given, skipped ones included
    int done = 0;
    int failed = 0;
    int interrupted = 0;
    int skipped = 0;    // shown done by the report resumed from
    int notStarted = 0; // left when the run was stopped
    int leftOut = 0;    // rows of the plan that --only did not name
    // MAC addresses that "record mc" read from more than one board, with those boards' names.
    QList<std::pair<QString, QStringList>> sharedMacs;
    QString signal; // "SIGTERM" when one stopped the run
    ExitStatus exitStatus = ExitStatus::Done;
    qint64 elapsedMs = 0;
};

// The name is padded to nameWidth, so that the lines of one report line up.
QString reportLine(const BoardReport &report, qsizetype nameWidth);
QString skippedLine(const BoardPlan &plan, qsizetype nameWidth);
QString notStartedLine(const BoardPlan &plan, qsizetype nameWidth);
QString summaryLine(const RunSummary &summary);
// The report's first line for a plan read as Windows-1252.
QString encodingLine(const QString &planPath);

QJsonObject planJson(const QString &path, const Plan &plan);
QJsonObject reportJson(const BoardReport &report);
QJsonObject skippedJson(const BoardPlan &plan);
QJsonObject notStartedJson(const BoardPlan &plan);
QJsonObject summaryJson(const RunSummary &summary);

} // namespace BoardCtl
