// Cutting the serial input into the board's reply lines.
//
// A reply ends in LF. The board puts CR before the LF, and the reply handler takes a line up to
// and including its first CR; a line without CR is taken whole. Bytes after the last LF belong to
// a reply still on its way and stay where they are until its LF arrives.
#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

namespace LineFraming {

// How many bytes at the front of the pending input form complete lines: up to and including the
// last LF, or 0 without one.
qsizetype completeLength(QByteArrayView pending);

// Each LF-terminated line of the text, in order, as the reply handler takes it: its text up to
// and including its first CR, or its whole text before the LF when it holds no CR. Anything after
// the last LF is not a line yet and is left out.
QStringList replyLines(QStringView text);

} // namespace LineFraming
