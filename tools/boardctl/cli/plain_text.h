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
// "\x0a", as the board's own text is spelt out.
QString controlCharacterName(char16_t c);
// The text with every control character spelt out as \xNN.
QString escapedText(const QString &text);

// The pattern with %1 to %9 replaced by the arguments, each at most once and in one pass: what
// an argument holds is never looked at again. "%%" is a percent sign.
QString filled(QStringView pattern, const QList<QString> &arguments);

} // namespace BoardCtl
