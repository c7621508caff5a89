// Text that came from outside (a plan, a board) as the program prints it: control characters
// found and spelt out, and messages filled in one pass, so that a "%1" inside a board's name or
// value is never taken for a place to fill by a later field, as chained QString::arg would.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace BoardCtl {

// C0, DEL and C1: what a terminal or a line-based protocol may take for more than text.
bool isControlCharacter(char16_t c);
std::optional<char16_t> firstControlCharacter(QStringView text);
// A character that shows nothing of itself yet changes how the text around it shows, or breaks
// it into lines: format characters (Unicode's Cf: the right-to-left override U+202E, the
// zero-width space U+200B, U+FEFF) and the line and paragraph separators U+2028 and U+2029.
// Two names that differ by one look alike, or one prints as another; the first one there.
std::optional<char32_t> firstInvisibleCharacter(QStringView text);
// "the format character U+202E", "the line separator U+2028".
QString invisibleCharacterName(char32_t c);
// "\x0a", as the board's own text is spelt out.
QString controlCharacterName(char16_t c);
// The text with every control character spelt out as \xNN.
QString escapedText(const QString &text);

// The pattern with %1 to %9 replaced by the arguments, each at most once and in one pass: what
// an argument holds is never looked at again. "%%" is a percent sign.
QString filled(QStringView pattern, const QList<QString> &arguments);

} // namespace BoardCtl
