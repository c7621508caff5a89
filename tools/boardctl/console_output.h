// The program's two streams: results on standard output, messages and progress on standard
// error, both in UTF-8 and written at once, so that a script reading them sees each line as soon
// as it is there.
#pragma once

#include <QString>

namespace BoardCtl {

void printOut(const QString &text);
void printErr(const QString &text);
// "velmora-boardctl: " and the message, on its own line.
void printMessage(const QString &message);

bool errorStreamIsTerminal();

} // namespace BoardCtl
