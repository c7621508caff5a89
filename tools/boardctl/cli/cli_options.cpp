#include "tools/boardctl/cli/cli_options.h"

#include "core/app_identity.h"
#include "tools/boardctl/cli/command_table.h"
#include "tools/boardctl/cli/option_table.h"
#include "tools/boardctl/steps/parameter_arguments.h"
#include "tools/boardctl/steps/setting_arguments.h"
#include "tools/common/number_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace BoardCtl {

namespace {

using ToolOptions::readNumbers;

const QString Program = QStringLiteral("velmora-boardctl");

// The column a command's help starts in, in the "Commands:" block.
constexpr qsizetype HelpColumn = 39;

QString commandLine(const QString &left, const QString &help)
{
    const QString indent(HelpColumn, u' ');
    if (left.size() >= HelpColumn)
        return left + u'\n' + indent + help + u'\n';
    return left.leftJustified(HelpColumn - 1) + u' ' + help + u'\n';
}

// The command's lines of the "Commands:" block: one a verb, or the command itself.
QString commandLines(const CommandText &command)
{
    const QString start = QStringLiteral("  %1 %2").arg(command.name, command.synopsis);
    QString lines;
    if (command.verbs.isEmpty())
        lines = commandLine(start, command.help);
    for (const VerbText &verb : command.verbs) {
        const QString left = verb.arguments.isEmpty()
                                 ? QStringLiteral("%1 %2").arg(start, verb.name)
                                 : QStringLiteral("%1 %2 %3").arg(start, verb.name, verb.arguments);
        lines += commandLine(left, verb.help);
    }
    if (!command.note.isEmpty())
        lines += QString(HelpColumn, u' ') + command.note + u'\n';
    return lines;
}

// Every line fits an 80-column console, which would otherwise break it mid-word. Where the
// program's documentation is and how a stopped run ends differ by platform.
QString closingText()
{
#ifdef Q_OS_WIN
    const QString stopped =
        QStringLiteral("results could not be written, 130 for a run Ctrl+C stopped, 143 for one\n"
                       "Ctrl+Break or the console's closing stopped.\n");
    const QString described = QStringLiteral(
        "The plan format and the report are described in README.md, in the folder of\n"
        "velmora-boardctl.exe (the Start menu's \"VelmoraBoardTool - linha de comando\"\n"
        "opens a console there).\n");
#else
    const QString stopped = QStringLiteral(
        "results could not be written, 128 and the signal's number for a run a signal\n"
        "stopped.\n");
    const QString described =
        QStringLiteral("The plan format and the report are described in velmora-boardctl(1).\n");
#endif
    return QStringLiteral(
               "Exit status: 0 when every board did what was asked, 1 when one failed, 2 when\n"
               "the command line or the plan is wrong (and then nothing is sent), 3 when the\n") +
           stopped + described;
}

// The lists of what a command's words may name: a plan names both.
QString tableLists(Commands which)
{
    QString lists;
    if (which & (Commands(Command::Tcp) | Command::Provision | Command::Station))
        lists += QStringLiteral("Parameter addresses: %1.\n").arg(addressList());
    if (which & (Commands(Command::Serial) | Command::Provision | Command::Station))
        lists += QStringLiteral("Setting codes: %1.\n").arg(codeList());
    return lists;
}

void addOptions(QCommandLineParser &parser, Commands which)
{
    parser.setApplicationDescription(
        QStringLiteral("Reads, sets and provisions relay boards over TCP and USB/serial."));
    parser.addHelpOption();
    parser.addOption(
        QCommandLineOption({QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("version")},
                           QStringLiteral("Displays version information.")));
    for (const OptionRow &row : optionRows()) {
        if (!(row.takenBy & which))
            continue;
        const QString scope = optionScope(row);
        const QString help = scope.isEmpty() ? row.help : scope + QStringLiteral(": ") + row.help;
        parser.addOption(row.valueName.isEmpty()
                             ? QCommandLineOption(row.name, help)
                             : QCommandLineOption(row.name, help, row.valueName));
    }
}

qsizetype leadingBlanks(const QString &line)
{
    qsizetype blanks = 0;
    while (blanks < line.size() && line[blanks] == u' ')
        ++blanks;
    return blanks;
}

// The parser wraps an option's help at the 80th column, where a console breaks the line again,
// mid-word: such a line's last words go to the start of the next.
QString fitConsole(const QString &text)
{
    constexpr qsizetype Width = 79;
    QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() <= Width - 1)
            continue;
        const qsizetype cut = lines[i].lastIndexOf(u' ', Width - 1);
        const QString rest = lines[i].mid(cut + 1);
        lines[i].truncate(cut);
        // The help's column: the continuation lines' indent, or where the text after the
        // option's names starts.
        qsizetype indent = leadingBlanks(lines[i]);
        if (indent <= 2) {
            const qsizetype gap = lines[i].indexOf(QStringLiteral("  "), indent);
            indent = gap < 0 ? 0 : leadingBlanks(lines[i].mid(gap)) + gap;
        }
        const bool continues = i + 1 < lines.size() && leadingBlanks(lines[i + 1]) == indent &&
                               lines[i + 1].size() > indent;
        if (continues)
            lines[i + 1] = QString(indent, u' ') + rest + u' ' + lines[i + 1].mid(indent);
        else
            lines.insert(i + 1, QString(indent, u' ') + rest);
    }
    return lines.join(u'\n');
}

// The usage line names the program as a user types it, not the path it was started from (on
// Windows the whole of "C:\\Program Files\\...", too long for the console's line).
QString helpWithUsage(const QCommandLineParser &parser, const QString &usage)
{
    QString help = parser.helpText();
    const qsizetype firstLineEnd = help.indexOf(u'\n');
    help.replace(0, firstLineEnd, QStringLiteral("Usage: %1 [options] %2").arg(Program, usage));
    return fitConsole(help);
}

QString usage()
{
    QCommandLineParser parser;
    addOptions(parser, AllCommands);
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("%1 (see below).").arg(wordList(commandNames(), QStringLiteral("or"))));
    QString text =
        helpWithUsage(parser, QStringLiteral("command")) + QStringLiteral("\nCommands:\n");
    for (const CommandText &command : commands())
        text += commandLines(command);
    return text + u'\n' + tableLists(AllCommands) + closingText();
}

// One command's help: its usage, its verbs and only the options it takes.
QString commandUsage(const CommandText &command)
{
    QCommandLineParser parser;
    addOptions(parser, command.command);
    QString line = command.name + u' ' + command.synopsis;
    if (!command.verbs.isEmpty())
        line += QStringLiteral(" VERB [ARGUMENTS...]");
    return helpWithUsage(parser, line) + QStringLiteral("\nCommands:\n") + commandLines(command) +
           u'\n' + tableLists(command.command) + closingText();
}

// An option the command does not take is refused rather than ignored.
bool optionsFit(const QCommandLineParser &parser, const CommandText &command, QString *error)
{
    for (const OptionRow &row : optionRows()) {
        if (!row.takenBy.testFlag(command.command) && parser.isSet(row.name)) {
            *error = optionRefusal(row, command);
            return false;
        }
    }
    return true;
}

// The settings every run reads from the options; no value when one is wrong.
std::optional<RunSettings> runSettings(const QCommandLineParser &parser, int *waitMs,
                                       QString *error)
{
    RunSettings settings;
    constexpr int Hour = 3600000;
    *error = readNumbers(parser,
                         {
                             {QStringLiteral("timeout"), 1, Hour, &settings.timeoutMs},
                             {QStringLiteral("jobs"), 1, 1024, &settings.jobs},
                             {QStringLiteral("board-timeout"), 1, Hour, &settings.boardTimeoutMs},
                             {QStringLiteral("retries"), 0, 10, &settings.retries},
                             {QStringLiteral("wait"), 1, Hour, waitMs},
                         });
    if (!error->isEmpty())
        return std::nullopt;
    settings.json = parser.isSet(QStringLiteral("json"));
    settings.check = parser.isSet(QStringLiteral("check"));
    settings.allowSharedLinks = parser.isSet(QStringLiteral("allow-shared-links"));
    settings.allowSharedAddresses = parser.isSet(QStringLiteral("allow-shared-addresses"));
    settings.reportPath = parser.value(QStringLiteral("report"));
    settings.replaceReport = parser.isSet(QStringLiteral("replace-report"));
    settings.resumePath = parser.value(QStringLiteral("resume"));
    // The report on standard output is what --json prints there.
    if (settings.reportPath == QStringLiteral("-")) {
        settings.json = true;
        settings.reportPath.clear();
    }
    if (settings.resumePath == QStringLiteral("-")) {
        *error = QStringLiteral("--resume reads a report file, not standard input.");
        return std::nullopt;
    }
    for (const QString &name : parser.values(QStringLiteral("only")))
        settings.only += name.split(u',', Qt::SkipEmptyParts);
    // An empty list would otherwise mean every board: the opposite of what a script that
    // built it from an empty selection meant.
    if (parser.isSet(QStringLiteral("only")) && settings.only.isEmpty()) {
        *error = QStringLiteral("--only needs at least one board name.");
        return std::nullopt;
    }
    return settings;
}

std::optional<CommandValue> command(const QCommandLineParser &parser, const RunSettings &settings,
                                    int waitMs, QString *error)
{
    const QStringList positional = parser.positionalArguments();
    const QString names = wordList(commandNames(), QStringLiteral("or"));
    if (positional.isEmpty()) {
        *error = QStringLiteral("Say what to do: %1.").arg(names);
        return std::nullopt;
    }
    const CommandText *row = findCommand(positional.front());
    if (!row) {
        *error = QStringLiteral("\"%1\" is not a command: %2.").arg(positional.front(), names);
        return std::nullopt;
    }
    if (!optionsFit(parser, *row, error))
        return std::nullopt;
    return row->make(CommandWords{positional, parser, settings, waitMs}, error);
}

} // namespace

std::optional<Invocation> parseCommandLine(const QStringList &arguments, UsageStop *stop)
{
    QCommandLineParser parser;
    addOptions(parser, AllCommands);
    // --wait takes its time optionally, which the parser cannot say.
    constexpr int DefaultWaitMs = 10000;
    QStringList words = arguments;
    words.replaceInStrings(QRegularExpression(QStringLiteral("^--wait\\z")),
                           QStringLiteral("--wait=%1").arg(DefaultWaitMs));
    const QString tryHelp = QStringLiteral("Try '%1 --help'.\n").arg(Program);
    if (!parser.parse(QStringList{Program} + words)) {
        *stop = UsageStop{parser.errorText(), tryHelp};
        return std::nullopt;
    }
    // --help-all would add Qt's own options, which this program does not take. Help after a
    // command is that command's.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        const QStringList positional = parser.positionalArguments();
        const CommandText *row = positional.isEmpty() ? nullptr : findCommand(positional.front());
        *stop = UsageStop{{}, row ? commandUsage(*row) : usage()};
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        *stop = UsageStop{{}, QStringLiteral("%1 %2\n").arg(Program, AppIdentity::version())};
        return std::nullopt;
    }
    int waitMs = 0;
    QString error;
    const std::optional<RunSettings> settings = runSettings(parser, &waitMs, &error);
    std::optional<CommandValue> value;
    if (settings)
        value = command(parser, *settings, waitMs, &error);
    if (!value) {
        *stop = UsageStop{error, tryHelp};
        return std::nullopt;
    }
    return Invocation{*settings, *value};
}

} // namespace BoardCtl
