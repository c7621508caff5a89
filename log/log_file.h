// A saved traffic log: the record's entries in UTF-8, one line of the file for each line of an
// entry, each stamped with the local date and time the entry was logged.
//
//   2025-03-14T09:26:53.589-03:00 [Tx] 2;1;
//   2025-03-14T09:26:53.604-03:00 [Rx] 2;1;1;<CR>
//   2025-03-14T09:26:53.604-03:00      2;2;0;<CR>
//   2025-03-14T09:26:53.604-03:00
//
// The characters are the ones received or sent, control characters and all; an entry's lines are
// cut at LF only (a CR stays where it was), and its further lines are indented under its first, as
// on screen. When the scrollback had already let older entries go, the first line says how many.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class LogRecord;

namespace LogFile {

// ISO 8601 with milliseconds and the offset from UTC.
QString stamp(qint64 msecsSinceEpoch);

// The file's lines for one entry.
QByteArray entryLines(qint64 loggedAtMs, QStringView text);

// The first line of a file whose oldest entries had already left the log.
QByteArray droppedNote(qsizetype entries, qint64 newestDroppedAtMs);

// Writes the whole record to the file, replacing it only once all of it is written; on failure,
// leaves any file there as it was and returns false with the reason in `error`.
bool save(const LogRecord &record, const QString &path, QString *error);

} // namespace LogFile
