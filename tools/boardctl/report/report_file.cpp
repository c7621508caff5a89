#include "tools/boardctl/report/report_file.h"

namespace BoardCtl {

bool ReportFile::open(const QString &path, bool append, QString *error)
{
    file_.setFileName(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                                     (append ? QIODevice::Append : QIODevice::Truncate);
    if (file_.open(mode))
        return true;
    *error = QStringLiteral("cannot write the report %1: %2").arg(path, file_.errorString());
    return false;
}

void ReportFile::writeLine(const QByteArray &line)
{
    if (!file_.isOpen() || failed())
        return;
    const QByteArray whole = line.endsWith('\n') ? line : line + '\n';
    if (file_.write(whole) != whole.size() || !file_.flush())
        error_ = QStringLiteral("the report %1 could not be written: %2")
                     .arg(file_.fileName(), file_.errorString());
}

} // namespace BoardCtl
