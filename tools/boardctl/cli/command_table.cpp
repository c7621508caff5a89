/*
 * Turns a command's words into an invocation and holds the table that describes the commands. The
 * caller finds a row by name and calls its make function: tcp and serial go through linkSteps(),
 * which picks the verb and builds its steps, while provision and station check their own words. A
 * refusal returns no value and leaves its sentence in *error. The table is built once and shared,
 * so rows found in it stay valid.
 */
#include "tools/boardctl/cli/command_table.h"

#include "tools/boardctl/cli/option_table.h"

#include <QCommandLineParser>

#include <algorithm>

namespace BoardCtl {

namespace {

// Keeps just the VerbText part of each row, without its steps function, so that verbs with
// different step types fit one list type.
template <typename Step> QList<VerbText> texts(const QList<Verb<Step>> &verbs)
{
    return QList<VerbText>(verbs.begin(), verbs.end());
}

// Checks the number of arguments only; the verb's steps function gets their content afterwards.
bool countFits(const VerbText &verb, const QStringList &arguments, QString *error)
{
    switch (verb.takes) {
    case Takes::None:
        if (arguments.isEmpty())
            return true;
        *error =
            QStringLiteral("%1 takes no arguments, not \"%2\".").arg(verb.name, arguments.front());
        return false;
    case Takes::One:
        if (arguments.size() == 1)
            return true;
        // Leaves the switch for the shared message below, which joins the verb's name and its own
        // wrongCount text.
        break;
    case Takes::OneOrMore:
        if (!arguments.isEmpty())
            return true;
        break;
    }
    *error = verb.name + u' ' + verb.wrongCount;
    return false;
}

// The steps of a link's verb, its name the third word and its arguments the rest.
template <typename Step>
std::optional<QList<Step>> linkSteps(const QList<Verb<Step>> &verbs, const CommandWords &words,
                                     QString *error)
{
    const QString &link = words.positional.front();
    // The result is used without a null check: the first word must be the one by which the caller
    // found this row.
    const QString &what = findCommand(link)->synopsis;
    if (words.positional.size() < 2) {
        *error = QStringLiteral("%1 needs %2 and a command.").arg(link, what);
        return std::nullopt;
    }
    if (words.positional.size() < 3) {
        *error = QStringLiteral("%1 %2 needs a command.").arg(link, words.positional[1]);
        return std::nullopt;
    }
    const QString &name = words.positional[2];
    const auto verb = std::find_if(verbs.begin(), verbs.end(),
                                   [&](const Verb<Step> &row) { return row.name == name; });
    // waitMs is 0 unless --wait was given, as the option's lowest value is 1. This comes before
    // the unknown-verb test, so a mistyped verb together with --wait is refused for the option,
    // not for its name.
    if (words.waitMs > 0 && (verb == verbs.end() || !verb->waits)) {
        *error = optionRefusal(optionRow(QStringLiteral("wait")), *findCommand(link));
        return std::nullopt;
    }
    if (verb == verbs.end()) {
        *error = QStringLiteral("\"%1\" is not a %2 command: %3.")
                     .arg(name, link, wordList(verbNames(texts(verbs)), QStringLiteral("or")));
        return std::nullopt;
    }
    // In "tcp HOST VERB A B" words 0 to 2 are the command, the board and the verb, which leaves A
    // and B; with exactly three words the list is empty.
    const QStringList arguments = words.positional.mid(3);
    if (!countFits(*verb, arguments, error))
        return std::nullopt;
    return verb->steps(arguments, words.waitMs, error);
}

std::optional<CommandValue> tcpCommand(const CommandWords &words, QString *error)
{
    // The board is named before the verb and checked first, as a reader takes the line.
    if (words.positional.size() >= 3 && !parseTcpTarget(words.positional[1], error))
        return std::nullopt;
    const auto steps = linkSteps(tcpVerbs(), words, error);
    if (!steps)
        return std::nullopt;
    // Dereferenced unchecked because linkSteps() yields steps only for three words or more, and
    // with that many the check at the top has already parsed this same word.
    return TcpInvocation{*parseTcpTarget(words.positional[1], error), *steps};
}

std::optional<CommandValue> serialCommand(const CommandWords &words, QString *error)
{
    // Has to come first: its success also proves that positional[1], read below, exists.
    const auto steps = linkSteps(serialVerbs(), words, error);
    if (!steps)
        return std::nullopt;
    const QString &port = words.positional[1];
    // A word accepted here is passed on as typed, with 0 for the number; any other must parse as a
    // COM port and leaves the path field empty.
    if (isMissingDevicePath(port))
        return SerialInvocation{0, *steps, port};
    const auto number = parseComPort(port, error);
    if (!number)
        return std::nullopt;
    return SerialInvocation{*number, *steps, {}};
}

std::optional<CommandValue> provisionCommand(const CommandWords &words, QString *error)
{
    // The command word counts too, so one plan file makes two words.
    if (words.positional.size() != 2) {
        *error = QStringLiteral("provision takes one plan file.");
        return std::nullopt;
    }
    return ProvisionInvocation{words.positional[1]};
}

std::optional<CommandValue> stationCommand(const CommandWords &words, QString *error)
{
    const QCommandLineParser &parser = words.parser;
    const RunSettings &settings = words.settings;
    if (words.positional.size() != 2) {
        *error = QStringLiteral("station takes one plan file.");
        return std::nullopt;
    }
    // The 0 and the nullopt hold the places of the COM number and the TCP target until the options
    // are parsed below.
    StationInvocation station{words.positional[1], 0, std::nullopt,
                              parser.isSet(QStringLiteral("confirm")),
                              parser.value(QStringLiteral("mac-block"))};
    if (!parser.isSet(QStringLiteral("serial"))) {
        *error = QStringLiteral("station needs the fixture's COM port: --serial COMn.");
        return std::nullopt;
    }
    const auto number = parseComPort(parser.value(QStringLiteral("serial")), error);
    if (!number)
        return std::nullopt;
    station.comNumber = *number;
    // The option may be left out, but a target that does not parse stops the command instead of
    // being dropped.
    if (parser.isSet(QStringLiteral("tcp"))) {
        station.tcp = parseTcpTarget(parser.value(QStringLiteral("tcp")), error);
        if (!station.tcp)
            return std::nullopt;
    }
    // The report is the station's memory: where it goes on after a stop, and which boards and
    // MACs are done.
    if (settings.reportPath.isEmpty() && !settings.check) {
        *error = QStringLiteral("station needs --report FILE: it goes on from it after a stop.");
        // "--report -" without --check ends here too, because runSettings() clears that path and
        // sets json instead.
        return std::nullopt;
    }
    // Its standard output is the operator's screen; the record is the report file.
    if (settings.json && !settings.check) {
        *error = QStringLiteral("--json is for station --check only: the station's record is "
                                "its --report file.");
        return std::nullopt;
    }
    return station;
}

} // namespace

const QList<CommandText> &commands()
{
#ifdef Q_OS_WIN
    const QString serialNote;
#else
    const QString serialNote = QStringLiteral("a device path may also stand for COMn");
#endif
    // Lives until the program ends, which findCommand() relies on when it returns pointers into
    // it. Row order is also the order of the help and of the command names in refusals.
    static const QList<CommandText> table = {
        {Command::Tcp,
         QStringLiteral("tcp"),
         QStringLiteral("HOST[:PORT]"),
         {},
         QStringLiteral("HOST[:PORT]: port 2051 unless given"),
         texts(tcpVerbs()),
         {},
         tcpCommand},
        {Command::Serial,
         QStringLiteral("serial"),
         QStringLiteral("COMn"),
         {},
         serialNote,
         texts(serialVerbs()),
         {},
         serialCommand},
        {Command::Provision,
         QStringLiteral("provision"),
         QStringLiteral("PLAN"),
         QStringLiteral("set up every board of a CSV or JSON plan"),
         {},
         {},
         {},
         provisionCommand},
        {Command::Station,
         QStringLiteral("station"),
         QStringLiteral("PLAN --serial COMn --report FILE"),
         QStringLiteral("the plan's boards in turn on one fixture"),
         {},
         {},
         QStringLiteral("is not for station: it takes the plan's boards in turn and goes on "
                        "from its --report."),
         stationCommand},
    };
    return table;
}

const CommandText *findCommand(const QString &name)
{
    const QList<CommandText> &table = commands();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const CommandText &row) { return row.name == name; });
    // Names must match exactly, case included: "tcp" finds its row, "TCP" gives null.
    return found == table.end() ? nullptr : &*found;
}

QString wordList(const QStringList &words, const QString &last)
{
    // A single word comes back unchanged and an empty list gives an empty string. From two words
    // on the last is set apart: tcp, serial and station with "or" become "tcp, serial or station".
    if (words.size() < 2)
        return words.join(QString());
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + u' ' + last + u' ' +
           words.back();
}

QStringList verbNames(const QList<VerbText> &verbs)
{
    QStringList names;
    for (const VerbText &verb : verbs)
        names << verb.name;
    return names;
}

QStringList commandNames()
{
    QStringList names;
    for (const CommandText &row : commands())
        names << row.name;
    return names;
}

} // namespace BoardCtl
