// A raw line for the board, as `send` takes it: one line of text that the wire can carry.
#pragma once

#include <QString>

namespace BoardCtl {

// False, with the reason, for a text holding a line end or another control character (it would
// reach the board as more than one message) or a character Windows-1252 cannot carry.
bool checkRawText(const QString &text, QString *error);

} // namespace BoardCtl
