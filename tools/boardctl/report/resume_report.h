// What an earlier report says, for --resume: which boards it shows done and from what row (the
// row's digest), every board line whose outcome is "done", or "skipped" because a report before
// that one showed it done; a later line of the same board counts over an earlier one (a report
// written again by a resumed run holds both). Only what parses is trusted: the file must open
// with a plan line of this program, a last line cut short (a run ended mid-write) is named and
// left out, and any other line that is not a record refuses the resume with its line and
// column. A line is read only up to a bound, so a file that is not a report cannot fill memory.
#pragma once

#include "tools/boardctl/report/report_handle.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace BoardCtl {

inline constexpr qint64 MaxReportLineBytes = 1 << 20;

struct ResumedReport
{
    QHash<QString, QString> done; // board name: the digest of the row it was done from
    // board name: the MAC its done record read (upper case), for the boards that read one; a
    // later record of the board that is not done takes it off, a skipped one keeps it.
    QHash<QString, QString> doneMacs;
    QSet<QString> seenMacs; // every MAC any board record read, done or not (upper case)
    QString plan;           // as its first plan line names it
    QString planDigest;
    int lines = 0;         // whole ones; none: a first pass that ended before its first line
    qint64 wholeBytes = 0; // the file up to the end of its last whole line
    int tornLine = 0;      // the line cut short at the end, if one is
};

// path names the file in messages; the handle reads it.
std::optional<ResumedReport> readResumedReport(const ReportHandle &handle, const QString &path,
                                               QString *error);

} // namespace BoardCtl
