// velmora-boardctl's command line: which link, which board, what to do, and how long to wait.
// Everything the user typed is checked here, before any connection is opened or byte sent.
#pragma once

#include "tools/boardctl/cli/invocation.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace BoardCtl {

// Why a command line runs nothing.
struct UsageStop
{
    QString message; // empty when the user asked for help or the version: not an error
    QString output;  // what to print
};

// The arguments without the program name. No value when nothing is to run: the help, the version
// or a refusal, which *stop then holds.
std::optional<Invocation> parseCommandLine(const QStringList &arguments, UsageStop *stop);

} // namespace BoardCtl
