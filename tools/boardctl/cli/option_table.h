// The client's options, one row each: what QCommandLineParser is given, which commands take
// each (and so the refusal of one given to another), each command's help and the shell
// completion all read these rows.
#pragma once

#include "tools/boardctl/cli/command_table.h"

#include <QFlags>
#include <QList>
#include <QString>

namespace BoardCtl {

Q_DECLARE_FLAGS(Commands, Command)
Q_DECLARE_OPERATORS_FOR_FLAGS(Commands)

inline constexpr Commands AllCommands =
    Commands(Command::Tcp) | Command::Serial | Command::Provision | Command::Station;

// What a shell offers as an option's value.
enum class ValueKind
{
    None, // a switch, or a value nothing can be offered for (a number, names)
    File,
    ComPort,
    Host,
};

struct OptionRow
{
    QString name;      // without the leading "--"
    QString valueName; // empty: a switch
    QString help;      // without the commands it is for, which the help puts before it
    Commands takenBy;
    QString verb = {}; // the one verb that takes it, or empty: every verb of its commands
    ValueKind completes = ValueKind::None;
};

const QList<OptionRow> &optionRows();

// Whom the option is for, as its help begins and as its refusal ends: "provision and station",
// "restart"; empty when every command takes it.
QString optionScope(const OptionRow &row);
const OptionRow &optionRow(const QString &name);
// "--NAME is for WHOM only.", or the command's own refusal of it.
QString optionRefusal(const OptionRow &row, const CommandText &command);

} // namespace BoardCtl
