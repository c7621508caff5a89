// The provision command: reads and checks the plan (a wrong plan sends nothing and exits 2),
// runs it with a progress line on a terminal, prints the report, and exits 0 when every board
// is done, 1 when any failed.
#pragma once

#include "tools/boardctl/cli/cli_options.h"
#include "tools/boardctl/cli/exit_status.h"
#include "tools/boardctl/plan/provision_plan.h"
#include "tools/boardctl/report/report_setup.h"

#include <QHash>
#include <QList>

#include <optional>

namespace BoardCtl {

ExitStatus runProvisioning(const ProvisionInvocation &invocation, const RunSettings &settings);

// Which rows a run takes: those --only names (all when it names none), less those the report
// resumed from shows done from the row as it is now (marked in *skipped). Null, with the error,
// when --only names a board the plan lacks.
std::optional<QList<bool>> rowsToRun(const Plan &plan, const RunSettings &settings,
                                     const QHash<QString, QString> &done, QList<bool> *skipped,
                                     QString *error);

// The run's report made ready and the rows it takes; false (with the error, any report file it
// created taken away) when the run is refused.
bool prepareRows(const RunSettings &settings, const QString &planPath, const Plan &plan,
                 ReportSetup *setup, QList<bool> *toRun, QList<bool> *skipped, QString *error);

// --check: each board to run, what it would be sent, then the totals; the exit status.
ExitStatus printCheck(const QString &planPath, const Plan &plan, const QList<bool> &toRun,
                      bool json);

} // namespace BoardCtl
