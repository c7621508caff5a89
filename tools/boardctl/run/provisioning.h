// The provision command: reads and checks the plan (a wrong plan sends nothing and exits 2),
// runs it with a progress line on a terminal, prints the report, and exits 0 when every board
// is done, 1 when any failed.
#pragma once

#include "tools/boardctl/cli/cli_options.h"
#include "tools/boardctl/cli/exit_status.h"
#include "tools/boardctl/plan/provision_plan.h"
#include "tools/boardctl/report/report_setup.h"

#include <QList>
#include <QString>

namespace BoardCtl {

ExitStatus runProvisioning(const ProvisionInvocation &invocation, const RunSettings &settings);

// The run's report made ready and the rows it takes; false (with the error, any report file it
// created taken away) when the run is refused.
bool prepareRows(const RunSettings &settings, const QString &planPath, const Plan &plan,
                 ReportSetup *setup, QList<bool> *toRun, QList<bool> *skipped, QString *error);

// --check: each board to run, what it would be sent, then the totals; the exit status.
ExitStatus printCheck(const QString &planPath, const Plan &plan, const QList<bool> &toRun,
                      bool json);

} // namespace BoardCtl
