// The client's commands, one row each: the command word, what follows it, its verbs if it is a
// link's, and the function that makes the command from its words. Parsing, the help, the
// refusals that list the commands and the shell completion all read these rows.
#pragma once

#include "tools/boardctl/cli/invocation.h"
#include "tools/boardctl/cli/verb_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace BoardCtl {

enum class Command
{
    Tcp = 1,
    Serial = 2,
    Provision = 4,
    Station = 8
};

using CommandValue = decltype(Invocation::command);

// What a command is made from: the positional words from the command word on, the options
// as given and read.
struct CommandWords
{
    const QStringList &positional;
    const QCommandLineParser &parser;
    const RunSettings &settings;
    int waitMs;
};

struct CommandText
{
    Command command;
    QString name;
    QString synopsis; // what follows the name: "HOST[:PORT]", "PLAN"
    QString help;     // one line, for a command without verbs
    QString note;     // one more line under its verbs, or empty
    QList<VerbText> verbs;
    // The refusal of an option it does not take, after "--NAME "; empty: "is for WHOM only.".
    QString optionRefusal;
    std::optional<CommandValue> (*make)(const CommandWords &words, QString *error) = nullptr;
};

const QList<CommandText> &commands();
const CommandText *findCommand(const QString &name);

// "a, b, c or d": the words as a sentence lists them.
QString wordList(const QStringList &words, const QString &last);
QStringList verbNames(const QList<VerbText> &verbs);
QStringList commandNames();

} // namespace BoardCtl
