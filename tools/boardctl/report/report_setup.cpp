/*
 * Settles, before a board starts, which file the run writes to and which boards an earlier report
 * already shows done. setUpReport opens the report first, then lets takeResume read the earlier
 * one, and last asks takeReport whether what the file holds may stay or go. The order matters:
 * takeResume finds out whether both paths lead to one file, and that answer keeps takeReport from
 * refusing or emptying the report being carried on. A step that fails ends the chain with its text
 * in error.
 */
#include "tools/boardctl/report/report_setup.h"

#include "tools/boardctl/cli/console_output.h"
#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/plan/row_digest.h"
#include "tools/boardctl/report/resume_report.h"

#include <QFileInfo>

namespace BoardCtl {

namespace {

// A report names its plan as it was given; another path to the same file name is the same plan
// (run from another folder), and a plan whose rows are all as they were is the same plan
// whatever it is called.
bool ofThisPlan(const ResumedReport &report, const QString &planPath, const Plan &plan)
{
    // Either match is enough. A report of lab/plan.csv passes for floor/plan.csv even when rows
    // have changed, while for plan2.csv it passes only if the digests agree.
    return report.planDigest == planDigest(plan) ||
           QFileInfo(report.plan).fileName() == QFileInfo(planPath).fileName();
}

// Reads the earlier report and tells through fromReport whether it is the very file this run has
// open for writing. An empty result always comes with error filled.
std::optional<ResumedReport> readResume(const RunSettings &settings, ReportFile *file,
                                        bool *fromReport, QString *error)
{
    const QString &path = settings.resumePath;
    *fromReport = file->isOpen() && file->handle().isFile(path);
    // The report's own handle must be used here. On POSIX, closing a second descriptor of the file
    // would drop this run's lock; on Windows, a second handle would meet that lock and report the
    // file as held by another run.
    if (*fromReport)
        return readResumedReport(file->handle(), path, error);
    ReportHandle own;
    QString why;
    switch (own.openToRead(path, &why)) {
    case ReportHandle::Opened::Yes:
        return readResumedReport(own, path, error);
    case ReportHandle::Opened::Held:
        *error = why.isEmpty()
                     ? filled(u"the report %1 is being written by another run", {escapedText(path)})
                     : filled(u"the report %1 is being written by another run (%2)",
                              {escapedText(path), why});
        return std::nullopt;
    case ReportHandle::Opened::Failed:
        break;
    }
    *error = filled(u"cannot resume from %1: %2", {escapedText(path), why});
    return std::nullopt;
}

// Fills setup's done, doneMacs and seenMacs only after the report has been matched to the plan, so
// a refused report leaves them empty.
bool takeResume(const RunSettings &settings, const QString &planPath, const Plan &plan,
                ReportSetup *setup, bool *fromReport, QString *error)
{
    const QString &path = settings.resumePath;
    const auto report = readResume(settings, &setup->file, fromReport, error);
    if (!report)
        return false;
    if (report->tornLine > 0)
        printMessage(filled(u"%1: line %2 was cut short (a run ended while writing it): left out",
                            {escapedText(path), QString::number(report->tornLine)}));
    if (report->lines == 0) {
        printMessage(filled(u"%1 holds no whole line: every board runs", {escapedText(path)}));
        return true;
    }
    if (!ofThisPlan(*report, planPath, plan)) {
        *error = filled(u"%1 is a report of the plan %2, not of %3",
                        {escapedText(path), escapedText(report->plan), escapedText(planPath)});
        return false;
    }
    // Only the file about to be appended to is cut; a separate resume file was opened just for
    // reading. wholeBytes ends right after the last LF, so the next record starts on a line of its
    // own.
    if (*fromReport && report->tornLine > 0 &&
        !setup->file.handle().truncate(report->wholeBytes, error)) {
        *error = filled(u"cannot take the cut line off %1: %2", {escapedText(path), *error});
        return false;
    }
    setup->done = report->done;
    setup->doneMacs = report->doneMacs;
    setup->seenMacs = report->seenMacs;
    return true;
}

// Guards the lines already in the report: they stay when the run appends, are cut away only when
// replaceReport is set, and otherwise refuse the run. A new or empty file passes at once.
bool takeReport(const RunSettings &settings, bool appending, ReportSetup *setup, QString *error)
{
    ReportFile &file = setup->file;
    if (appending || file.handle().size() == 0)
        return true;
    const QString path = escapedText(settings.reportPath);
    if (!settings.replaceReport) {
        *error = filled(u"the report %1 holds an earlier run's record, which this run would "
                        u"lose: --resume %1 carries it on, --replace-report starts it anew",
                        {path});
        return false;
    }
    if (!file.handle().truncate(0, error)) {
        *error = filled(u"cannot start the report %1 anew: %2", {path, *error});
        return false;
    }
    return true;
}

} // namespace

bool setUpReport(const RunSettings &settings, const QString &planPath, const Plan &plan,
                 ReportSetup *setup, QString *error)
{
    // Whether the file resumed from is there is asked before the report is opened, which
    // creates it when the two are one.
    const bool resuming = !settings.resumePath.isEmpty() && QFileInfo::exists(settings.resumePath);
    // Not an error: takeResume is passed over below, and setup's tables stay empty.
    if (!settings.resumePath.isEmpty() && !resuming)
        printMessage(filled(u"%1 does not exist yet: a first pass, every board runs",
                            {escapedText(settings.resumePath)}));
    ReportFile &file = setup->file;
    // With check set the report is never opened, so such a run neither creates nor changes it,
    // though a resume file is still read.
    if (!settings.reportPath.isEmpty() && !settings.check) {
        if (!file.open(settings.reportPath, error))
            return false;
        if (!file.lockWarning().isEmpty())
            printMessage(file.lockWarning());
    }
    bool appending = false;
    // The && chain fixes the order: takeResume sets appending before takeReport reads it, and
    // takeReport is not reached once the resume was refused.
    const bool ready =
        (!resuming || takeResume(settings, planPath, plan, setup, &appending, error)) &&
        (!file.isOpen() || takeReport(settings, appending, setup, error));
    // Matters when the resume was refused after open had just created a new report. A report that
    // was there before is left alone by abandon.
    if (!ready && file.isOpen())
        file.handle().abandon(settings.reportPath);
    return ready;
}

} // namespace BoardCtl
