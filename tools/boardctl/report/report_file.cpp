/*
 * Opens the report through the handle and appends lines to it, wording the handle's errors for the
 * user and keeping the first write error, after which nothing more is written.
 */
#include "tools/boardctl/report/report_file.h"

#include "tools/boardctl/cli/plain_text.h"

namespace BoardCtl {

bool ReportFile::open(const QString &path, QString *error)
{
    path_ = path;
    QString why;
    switch (handle_.openToWrite(path, &why)) {
    case ReportHandle::Opened::Yes:
        // Opened with a reason given means opened but not locked: the run goes on and the caller
        // can show the warning.
        if (!why.isEmpty())
            lockWarning_ = filled(u"the report %1 cannot be locked (%2): a second run on it "
                                  u"would not be stopped",
                                  {escapedText(path), why});
        return true;
    case ReportHandle::Opened::Held:
        *error =
            why.isEmpty()
                ? filled(u"the report %1 is in use by another run", {escapedText(path)})
                : filled(u"the report %1 is in use by another run (%2)", {escapedText(path), why});
        return false;
    case ReportHandle::Opened::Failed:
        break;
    }
    *error = filled(u"cannot write the report %1: %2", {escapedText(path), why});
    return false;
}

void ReportFile::writeLine(const QByteArray &line)
{
    if (!isOpen() || failed())
        return;
    // One newline ends each line, whether the caller gave it or not, and goes out in the same
    // append as the text.
    const QByteArray whole = line.endsWith('\n') ? line : line + '\n';
    QString why;
    // Nothing is returned here, so callers learn of it from failed().
    if (!handle_.append(whole, &why))
        error_ = filled(u"the report %1 could not be written: %2", {escapedText(path_), why});
}

} // namespace BoardCtl
