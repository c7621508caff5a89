/*
 * Turns the command line into an Options value, or into the text to print when no board is to
 * start. One table drives both halves: addOptions registers its rows with Qt's parser, and
 * parseOptions walks the same rows to find the field each number or switch belongs to. Numbers are
 * read against their row's range first; after that come the checks across options, which rely on
 * the fields being filled in. Leaving without a value goes hand in hand with filling the caller's
 * OptionsStop.
 */
#include "tools/boardsim/options.h"

#include "core/app_identity.h"
#include "tools/common/number_options.h"

#include <QCommandLineParser>

namespace BoardSim {

namespace {

using ToolOptions::readNumbers;

QString usage(const QCommandLineParser &parser)
{
    return parser.helpText() +
           QStringLiteral(
               "\nThe board answers the console on the TCP port and the settings window on a\n"
               "pseudo-terminal that it maps as a COM port in "
               "$XDG_DATA_HOME/VelmoraBoardTool/ports.\n"
               "It stops on Ctrl+C or SIGTERM; SIGUSR1 drops its serial side as a pulled cable "
               "would.\n");
}

// An option error is two lines, as an argument error is: what is wrong, and where help is.
std::nullopt_t refuse(OptionsStop *stop, const QString &message)
{
    *stop = OptionsStop{message, QStringLiteral("Try 'velmora-boardsim --help'.\n")};
    // Converts to the caller's empty optional, so a failed check can fill *stop and leave in a
    // single return statement.
    return std::nullopt;
}

void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("A simulated relay board for VelmoraBoardTool."));
    parser.addHelpOption();
    // Declared by hand rather than with addVersionOption so that -V works beside -v; parseOptions
    // then has to look for "version" itself.
    parser.addOption(
        QCommandLineOption({QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("version")},
                           QStringLiteral("Displays version information.")));
    // The value name alone decides whether the parser expects a value after the option. A row with
    // a number but an empty value name would be registered as a switch and could never receive its
    // number.
    for (const OptionRow &row : optionRows()) {
        parser.addOption(row.valueName.isEmpty()
                             ? QCommandLineOption(row.name, row.help)
                             : QCommandLineOption(row.name, row.help, row.valueName));
    }
}

// A fleet's last board must still have a port and a COM number.
QString fleetOutOfRange(const Options &options)
{
    // Boards count up from the first number, so the last one sits boards - 1 above it: 500 boards
    // from port 65036 end exactly at 65535 and pass, while from 65037 they would need 65536 and
    // are refused.
    const int last = options.boards - 1;
    if (options.port != 0 && options.port + last > 65535)
        return QStringLiteral("%1 boards from port %2 would pass port 65535.")
            .arg(options.boards)
            .arg(options.port);
    // The same sum for COM numbers: 160 boards from COM97 end at COM256 and pass, 161 do not. Zero
    // means no number was asked for, so there is no run to check.
    if (options.comNumber != 0 && options.comNumber + last > 256)
        return QStringLiteral("%1 boards from COM%2 would pass COM256.")
            .arg(options.boards)
            .arg(options.comNumber);
    return {};
}

} // namespace

namespace {

// Upper bound, in milliseconds, for the restart, split gap and delay options.
constexpr int Minute = 60000;
// Upper bound for the options that count messages or lines.
constexpr int Many = 1000000;

// The flag is the last member of OptionRow, behind the number accessor and its range. Setting it
// by name leaves those at their defaults, so parseOptions sees a switch and not a number.
OptionRow switchRow(const QString &name, const QString &help, bool *(*flag)(Options &))
{
    OptionRow row{name, {}, help};
    row.flag = flag;
    return row;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Each accessor takes the Options to work on and returns a pointer into it, which
// lets one shared table serve any instance.
const QList<OptionRow> &optionRows()
{
    // Captureless lambdas, so each row names its field where it is described.
    static const QList<OptionRow> rows = {
        {QStringLiteral("address"), QStringLiteral("ip"),
         QStringLiteral("Listen on this address (default 127.0.0.1).")},
        {QStringLiteral("port"), QStringLiteral("n"),
         QStringLiteral("TCP port (default 2051; 0: any free port)."),
         [](Options &o) { return &o.port; }, 0, 65535},
        {QStringLiteral("com"), QStringLiteral("n"),
         QStringLiteral("COM number of the serial side (default: the first free from 97)."),
         [](Options &o) { return &o.comNumber; }, 1, 256},
        {QStringLiteral("no-serial"), {}, QStringLiteral("Play the TCP side only.")},
        {QStringLiteral("boards"), QStringLiteral("n"),
         QStringLiteral("Play n boards, each with its own state, on n consecutive TCP ports from "
                        "--port and, with their serial sides, n COM numbers (default 1)."),
         [](Options &o) { return &o.boards; }, 1, MaxBoards},
        switchRow(QStringLiteral("fixture"),
                  QStringLiteral("Play a production fixture: one serial and one TCP side, a board "
                                 "put in with the line \"insert\" on standard input (\"insert N\": "
                                 "board N again, \"insert faulty\": one that forgets its settings "
                                 "when it restarts) and taken out with \"remove\"."),
                  [](Options &o) { return &o.fixture; }),
        {QStringLiteral("restart-ms"), QStringLiteral("ms"),
         QStringLiteral("How long a restart refuses connections (default 2000)."),
         [](Options &o) { return &o.restartMs; }, 0, Minute},
        switchRow(QStringLiteral("split-replies"),
                  QStringLiteral("Fault: send every answer in two writes."),
                  [](Options &o) { return &o.faults.splitReplies; }),
        {QStringLiteral("split-gap-ms"), QStringLiteral("ms"),
         QStringLiteral("Time between the two halves of a split answer (default 200)."),
         [](Options &o) { return &o.faults.splitGapMs; }, 1, Minute},
        switchRow(QStringLiteral("double-replies"),
                  QStringLiteral("Fault: send a second reply in the same write as every answer."),
                  [](Options &o) { return &o.faults.doubleReplies; }),
        {QStringLiteral("delay-ms"), QStringLiteral("ms"),
         QStringLiteral("Fault: delay every answer."), [](Options &o) { return &o.faults.delayMs; },
         0, Minute},
        {QStringLiteral("garbage-every"), QStringLiteral("n"),
         QStringLiteral("Fault: answer every nth message with a line of garbage."),
         [](Options &o) { return &o.faults.garbageEvery; }, 1, Many},
        {QStringLiteral("reset-after"), QStringLiteral("n"),
         QStringLiteral("Fault: reset a connection when its message after the nth arrives."),
         [](Options &o) { return &o.faults.resetAfter; }, 0, Many},
        {QStringLiteral("drop-serial-after"), QStringLiteral("n"),
         QStringLiteral("Fault: drop the serial side when its line after the nth arrives."),
         [](Options &o) { return &o.faults.dropSerialAfter; }, 0, Many},
    };
    return rows;
}

std::optional<Options> parseOptions(const QStringList &arguments, OptionsStop *stop)
{
    QCommandLineParser parser;
    addOptions(parser);
    // parse() reports failure instead of printing and exiting as process() would, which leaves the
    // output to the caller. It takes the first entry for the program name and skips it, so one is
    // put in front; without it the first real argument would be lost. An unknown option is refused
    // here even when --help is also given.
    if (!parser.parse(QStringList{QStringLiteral("velmora-boardsim")} + arguments))
        return refuse(stop, parser.errorText());
    // --help-all adds Qt's own options, which a program without a window has none of to offer.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        *stop = OptionsStop{{}, usage(parser)};
        return std::nullopt;
    }
    // Tested after help, so help wins when both are given, and before the positional arguments, so
    // a stray word does not hide the version.
    if (parser.isSet(QStringLiteral("version"))) {
        *stop =
            OptionsStop{{}, QStringLiteral("velmora-boardsim %1\n").arg(AppIdentity::version())};
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(stop, QStringLiteral("Unexpected argument \"%1\".")
                                .arg(parser.positionalArguments().front()));

    // Starts from the defaults in the struct. The list below holds pointers into this object, so
    // it has to stay in place until readNumbers has run.
    Options options;
    QList<ToolOptions::NumberOption> numbers;
    for (const OptionRow &row : optionRows()) {
        if (row.number)
            numbers.append({row.name, row.minimum, row.maximum, row.number(options)});
        // Assigned whether or not the switch was given, so the command line overrides a flag's
        // default in both directions.
        if (row.flag)
            *row.flag(options) = parser.isSet(row.name);
    }
    const QString wrong = readNumbers(parser, numbers);
    if (!wrong.isEmpty())
        return refuse(stop, wrong);
    if (parser.isSet(QStringLiteral("address")))
        options.address = parser.value(QStringLiteral("address"));
    // The switch turns a field off, the opposite of what a flag row does, so its row has no
    // accessor and it is read here.
    options.serial = !parser.isSet(QStringLiteral("no-serial"));
    // Looks at the count, not at whether the option was given: --fixture with --boards 1 is
    // accepted.
    if (options.fixture && options.boards > 1)
        return refuse(
            stop, QStringLiteral("--fixture holds one board at a time; --boards is not for it."));
    if (!options.serial && parser.isSet(QStringLiteral("com")))
        return refuse(stop, QStringLiteral("--com and --no-serial contradict each other."));
    // Has to follow readNumbers, as it adds up the port, COM number and board count that were
    // read.
    const QString tooMany = fleetOutOfRange(options);
    if (!tooMany.isEmpty())
        return refuse(stop, tooMany);
    return options;
}

} // namespace BoardSim
