// The --report file: JSON Lines, each line written whole with one write, so that the file is
// valid up to its last line whenever the run ends; a write that a full disk cuts short is taken
// back off, and after it the file takes nothing more and says why in the system's words. The
// file is held locked for the whole run and is never truncated on opening: what it holds is
// kept, resumed from, or replaced only when the run is asked to (see report_setup.h).
#pragma once

#include "tools/boardctl/report/report_handle.h"

#include <QByteArray>
#include <QString>

namespace BoardCtl {

class ReportFile
{
public:
    // False when it cannot be written or another run holds it; the error says which.
    bool open(const QString &path, QString *error);
    bool isOpen() const { return handle_.isOpen(); }
    QString path() const { return path_; }
    // Why a second run would not be stopped (a file system without locks); empty when it would.
    QString lockWarning() const { return lockWarning_; }
    ReportHandle &handle() { return handle_; }

    void writeLine(const QByteArray &line);
    bool failed() const { return !error_.isEmpty(); }
    QString error() const { return error_; }

private:
    ReportHandle handle_;
    QString path_;
    QString lockWarning_;
    QString error_;
};

} // namespace BoardCtl
