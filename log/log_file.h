// A saved traffic log, plain text: the record's entries in UTF-8, one line of the file for each
// line of an entry as the log shows it, each stamped with the local date and time the entry was
// logged and ended by one LF.
//
//   2025-03-14T09:26:53.589-03:00 [Tx] 2;1;
//   2025-03-14T09:26:53.604-03:00 [Rx] 2;1;1;
//   2025-03-14T09:26:53.604-03:00      2;2;0;
//   2025-03-14T09:26:53.604-03:00
//   2025-03-14T09:26:53.611-03:00 [Rx] <ESC>[31m<NUL>
//
// An entry's lines are cut where the log cuts them (CR LF, LF, CR, the Unicode line and paragraph
// separators), and the line end that closes an entry starts an empty line, as on screen; its
// further lines are indented under its first, as on screen; a long line stays whole. Cut the stamp
// and its space off each line, and what is left is the screen, line for line. Control characters
// are written by name, as the log shows them ("<ESC>"), so every tool takes the file for text and
// `cat` never hands a terminal a control sequence. When the scrollback had already let older
// entries go, the first line says how many.
//
// On Windows the file is written as Windows' own programs read it: UTF-8 marked by its byte order
// mark (a Notepad or an older program that does not guess UTF-8 takes a file without it for the
// ANSI code page and shows "Â§" for "§") and every line ended by CR LF (an older Notepad shows a
// file of LF ends as one line). Elsewhere it stays UTF-8 without a mark, ended by LF, as every
// Linux tool expects.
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

// The mark that opens a saved log on Windows.
inline constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// The lines with each LF made CR LF, as Windows ends them.
QByteArray withWindowsLineEnds(const QByteArray &lines);

// Writes the whole record to the file, replacing it only once all of it is written; on failure,
// leaves any file there as it was and returns false with the reason in `error`.
bool save(const LogRecord &record, const QString &path, QString *error);

} // namespace LogFile
