// The --report file: JSON Lines, each line written whole with one write and flushed, so that the
// file is valid up to its last line whenever the run ends. After a write fails (a full disk) the
// file takes nothing more, and says so.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace BoardCtl {

class ReportFile
{
public:
    // Appends to what the file holds when asked (a report resumed from and written again),
    // else starts it anew.
    bool open(const QString &path, bool append, QString *error);
    bool isOpen() const { return file_.isOpen(); }

    void writeLine(const QByteArray &line);
    bool failed() const { return !error_.isEmpty(); }
    QString error() const { return error_; }

private:
    QFile file_;
    QString error_;
};

} // namespace BoardCtl
