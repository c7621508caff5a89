// What a failure report shows of a failure's text: the characters as the traffic log shows them,
// within bounds a screen can hold.
//
// A failure's text can carry what a board sent (a reply field that does not convert is quoted
// whole), and a board can send anything: escape sequences, NULs, thousands of characters, hundreds
// of lines, a message of its own worded like the program's. So control characters are named as the
// log names them ("<ESC>"), every line after the first stands indented as in the log, and a text
// past the bounds is cut with "…", its length given beneath it. Of a reply field's failure only
// the field is cut: the words around it stay whole.
#pragma once

#include <QString>

namespace ReportText {

// Lines of the outside text shown at most, and characters of each line (as shown).
inline constexpr qsizetype MaxLines = 6;
inline constexpr qsizetype MaxLineLength = 80;

// The text as the report shows it.
QString shown(const QString &text);

} // namespace ReportText
