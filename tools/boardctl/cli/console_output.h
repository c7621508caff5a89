// The program's two streams: results on standard output, messages and progress on standard
// error, written at once, so that a script reading them sees each line as soon as it is there.
// A file or a pipe gets UTF-8; a Windows console gets the text as wide characters, which it shows
// right whatever its code page (UTF-8 bytes there come out as "relÃ©").
#pragma once

#include <QString>

namespace BoardCtl {

void printOut(const QString &text);
void printErr(const QString &text);
// "velmora-boardctl: " and the message, on its own line.
void printMessage(const QString &message);

bool errorStreamIsTerminal();
bool outputStreamIsTerminal();
// Whether the terminal on standard error acts on escape sequences ("\x1b[K"): a Unix terminal
// does; a Windows console is never trusted to (see the definition).
bool errorStreamTakesEscapes();

} // namespace BoardCtl
