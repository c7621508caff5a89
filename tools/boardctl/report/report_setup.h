// A run's report and the one it resumes from, made ready before the first board starts. A
// report that holds an earlier run's lines is never truncated: the run that resumes from it
// appends to it (a last line cut short taken off first), --replace-report starts it anew, and
// any other run on it is refused. A --resume file that is not there yet is a first pass: every
// board runs, so that one command line serves every pass of a loop.
#pragma once

#include "tools/boardctl/cli/cli_options.h"
#include "tools/boardctl/plan/provision_plan.h"
#include "tools/boardctl/report/report_file.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace BoardCtl {

struct ReportSetup
{
    ReportFile file;                  // open when the run writes one
    QHash<QString, QString> done;     // from the report resumed from: board name, its row's digest
    QHash<QString, QString> doneMacs; // and the MAC each done board read, by name
    QSet<QString> seenMacs;           // and every MAC any board of it read
};

// Messages on the way (a first pass, a line left out) go to standard error; false refuses the
// run (exit 2) with the error, and leaves no file behind that it created.
bool setUpReport(const RunSettings &settings, const QString &planPath, const Plan &plan,
                 ReportSetup *setup, QString *error);

} // namespace BoardCtl
