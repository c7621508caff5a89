#include "tools/boardctl/cli/cli_options.h"

#include "core/app_identity.h"
#include "tools/boardctl/steps/parameter_arguments.h"
#include "tools/boardctl/steps/raw_text.h"
#include "tools/boardctl/steps/setting_arguments.h"
#include "tools/common/number_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace BoardCtl {

namespace {

using ToolOptions::NumberOption;
using ToolOptions::readNumbers;

const QString Program = QStringLiteral("velmora-boardctl");

// Every line fits an 80-column console, which would otherwise break it mid-word. Where the
// program's documentation is and how a stopped run ends differ by platform.
QString commandsText()
{
#ifdef Q_OS_WIN
    const QString serialDevices;
    const QString stopped =
        QStringLiteral("results could not be written, 130 for a run Ctrl+C stopped, 143 for one\n"
                       "Ctrl+Break or the console's closing stopped.\n");
    const QString described = QStringLiteral(
        "The plan format and the report are described in README.md, in the folder of\n"
        "velmora-boardctl.exe (the Start menu's \"VelmoraBoardTool - linha de comando\"\n"
        "opens a console there).\n");
#else
    const QString serialDevices = QStringLiteral(
        "                                       a device path may also stand for COMn\n");
    const QString stopped = QStringLiteral(
        "results could not be written, 128 and the signal's number for a run a signal\n"
        "stopped.\n");
    const QString described =
        QStringLiteral("The plan format and the report are described in velmora-boardctl(1).\n");
#endif
    return QStringLiteral(
               "\nCommands:\n"
               "  tcp HOST[:PORT] get ADDRESS...|all   read parameters (port 2051 unless given)\n"
               "  tcp HOST[:PORT] set ADDRESS=VALUE... write parameters, each one confirmed\n"
               "  tcp HOST[:PORT] factory              restore the factory parameters\n"
               "  tcp HOST[:PORT] restart              restart the board\n"
               "  tcp HOST[:PORT] send TEXT            send one raw line, print what comes back\n"
               "  serial COMn get CODE...|all          query network settings\n") +
           serialDevices +
           QStringLiteral(
               "  serial COMn set CODE=VALUE...        set network settings\n"
               "  serial COMn version|model            ask for the firmware version or model\n"
               "  serial COMn factory|restart          restore the factory settings, restart\n"
               "  provision PLAN                       set up every board of a CSV or JSON plan\n"
               "  station PLAN --serial COMn --report FILE\n"
               "                                       the plan's boards in turn on one fixture\n"
               "\nParameter addresses: %1.\n"
               "Setting codes: %2.\n"
               "Exit status: 0 when every board did what was asked, 1 when one failed, 2 when\n"
               "the command line or the plan is wrong (and then nothing is sent), 3 when the\n")
               .arg(addressList(), codeList()) +
           stopped + described;
}

// The usage line names the program as a user types it, not the path it was started from (on
// Windows the whole of "C:\\Program Files\\...", too long for the console's line).
QString usage(const QCommandLineParser &parser)
{
    QString help = parser.helpText();
    const qsizetype firstLineEnd = help.indexOf(u'\n');
    help.replace(0, firstLineEnd, QStringLiteral("Usage: %1 [options] command").arg(Program));
    return help + commandsText();
}

void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Reads, sets and provisions relay boards over TCP and USB/serial."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("tcp, serial, provision or station (see below)."));
    parser.addOptions({
        {QStringLiteral("json"),
         QStringLiteral("Print the results as one JSON object for other programs "
                        "(provision: its report as JSON Lines, one object a line).")},
        {QStringLiteral("timeout"),
         QStringLiteral("How long to wait for each answer and connection (default 2000)."),
         QStringLiteral("ms")},
        {QStringLiteral("jobs"),
         QStringLiteral("provision: how many boards at once (default 8; a serial port is "
                        "only ever used by one)."),
         QStringLiteral("n")},
        {QStringLiteral("board-timeout"),
         QStringLiteral("provision: how long one board's attempt may take (default 60000)."),
         QStringLiteral("ms")},
        {QStringLiteral("retries"),
         QStringLiteral("provision: further attempts for a board whose link failed or that "
                        "did not answer (default 1)."),
         QStringLiteral("n")},
        {QStringLiteral("report"),
         QStringLiteral("provision: write a JSON Lines record of every board to this file as it "
                        "finishes (-: standard output)."),
         QStringLiteral("file")},
        {QStringLiteral("replace-report"),
         QStringLiteral("provision: let --report start anew a file that holds an earlier "
                        "report.")},
        {QStringLiteral("resume"),
         QStringLiteral("provision: skip the boards this earlier report shows done from the "
                        "rows as they are (a report not there yet: a first pass)."),
         QStringLiteral("report")},
        {QStringLiteral("only"),
         QStringLiteral("provision: run only these boards (names, comma-separated)."),
         QStringLiteral("names")},
        {QStringLiteral("check"),
         QStringLiteral("provision: check the plan and print what each board would be sent; "
                        "send nothing.")},
        {QStringLiteral("wait"),
         QStringLiteral("restart: wait until the board is back, at most ms (--wait alone: "
                        "10000)."),
         QStringLiteral("ms")},
        {QStringLiteral("allow-shared-links"),
         QStringLiteral("provision: let rows share a COM port or TCP address; they run one "
                        "after another.")},
        {QStringLiteral("allow-shared-addresses"),
         QStringLiteral("provision: let two rows give their boards one li or one mc.")},
        {QStringLiteral("serial"), QStringLiteral("station: the fixture's COM port (required)."),
         QStringLiteral("COMn")},
        {QStringLiteral("tcp"), QStringLiteral("station: the fixture's board's TCP address."),
         QStringLiteral("HOST[:PORT]")},
        {QStringLiteral("confirm"),
         QStringLiteral("station: wait for Enter, not for the board, to go on after it is put "
                        "in and after it is taken out.")},
        {QStringLiteral("mac-block"),
         QStringLiteral("station: the MACs (FIRST-LAST or FIRST/COUNT) to give rows whose mc is "
                        "\"next\" or empty."),
         QStringLiteral("range")},
    });
}

struct Words
{
    QString verb;
    QStringList arguments;
};

// What the command line gets wrong; thrown and caught inside this file alone.
struct Refusal
{
    QString message;
};

[[noreturn]] void refuse(const QString &message)
{
    throw Refusal{message};
}

void needArguments(const Words &words, const QString &what)
{
    if (words.arguments.isEmpty())
        refuse(QStringLiteral("%1 needs %2.").arg(words.verb, what));
}

void needNone(const Words &words)
{
    if (!words.arguments.isEmpty())
        refuse(QStringLiteral("%1 takes no arguments, not \"%2\".")
                   .arg(words.verb, words.arguments.front()));
}

template <typename T> T orRefuse(const std::optional<T> &value, const QString &error)
{
    if (!value)
        refuse(error);
    return *value;
}

QList<TcpStep> tcpSteps(const Words &words, int waitMs)
{
    QString error;
    QList<TcpStep> steps;
    if (words.verb == QStringLiteral("get")) {
        needArguments(words, QStringLiteral("the addresses to read, or all"));
        for (int address : orRefuse(parseParameterAddresses(words.arguments, &error), error))
            steps << TcpStep{TcpStep::Kind::Read, address, 0, {}};
    } else if (words.verb == QStringLiteral("set")) {
        needArguments(words, QStringLiteral("ADDRESS=VALUE"));
        for (const ParameterValue &value :
             orRefuse(parseParameterValues(words.arguments, &error), error))
            steps << TcpStep{TcpStep::Kind::Write, value.address, value.value, {}};
    } else if (words.verb == QStringLiteral("factory")) {
        needNone(words);
        steps << TcpStep{TcpStep::Kind::Factory, 0, 0, {}};
    } else if (words.verb == QStringLiteral("restart")) {
        needNone(words);
        steps << TcpStep{TcpStep::Kind::Restart, 0, waitMs, {}};
    } else if (words.verb == QStringLiteral("send")) {
        if (words.arguments.size() != 1)
            refuse(
                QStringLiteral("send takes the line as one argument (quote it: send \"2;1;\")."));
        if (!checkRawText(words.arguments.front(), &error))
            refuse(error);
        steps << TcpStep{TcpStep::Kind::Raw, 0, 0, words.arguments.front()};
    } else {
        refuse(QStringLiteral("\"%1\" is not a tcp command: get, set, factory, restart or send.")
                   .arg(words.verb));
    }
    return steps;
}

QList<SerialStep> serialSteps(const Words &words, int waitMs)
{
    QString error;
    QList<SerialStep> steps;
    if (words.verb == QStringLiteral("get")) {
        needArguments(words, QStringLiteral("the settings to query, or all"));
        for (const QString &code : orRefuse(parseSettingCodes(words.arguments, &error), error))
            steps << SerialStep{SerialStep::Kind::Query, code, {}};
    } else if (words.verb == QStringLiteral("set")) {
        needArguments(words, QStringLiteral("CODE=VALUE"));
        for (const SettingValue &value :
             orRefuse(parseSettingValues(words.arguments, &error), error))
            steps << SerialStep{SerialStep::Kind::Set, value.code, value.value};
    } else if (words.verb == QStringLiteral("version")) {
        needNone(words);
        steps << SerialStep{
            SerialStep::Kind::Version, NetworkSettingsProtocol::FirmwareVersion, {}};
    } else if (words.verb == QStringLiteral("model")) {
        needNone(words);
        steps << SerialStep{SerialStep::Kind::Model, NetworkSettingsProtocol::BoardModel, {}};
    } else if (words.verb == QStringLiteral("factory")) {
        needNone(words);
        steps << SerialStep{SerialStep::Kind::Factory, NetworkSettingsProtocol::FactoryReset, {}};
    } else if (words.verb == QStringLiteral("restart")) {
        needNone(words);
        steps << SerialStep{
            SerialStep::Kind::Restart, NetworkSettingsProtocol::Restart, {}, waitMs};
    } else {
        refuse(QStringLiteral("\"%1\" is not a serial command: get, set, version, model, factory "
                              "or restart.")
                   .arg(words.verb));
    }
    return steps;
}

// The words after the link and its board.
Words verbAndArguments(const QStringList &positional, const QString &link, const QString &what)
{
    if (positional.size() < 2)
        refuse(QStringLiteral("%1 needs %2 and a command.").arg(link, what));
    if (positional.size() < 3)
        refuse(QStringLiteral("%1 %2 needs a command.").arg(link, positional[1]));
    return Words{positional[2], positional.mid(3)};
}

StationInvocation stationCommand(const QStringList &positional, const QCommandLineParser &parser,
                                 const RunSettings &settings)
{
    if (positional.size() != 2)
        refuse(QStringLiteral("station takes one plan file."));
    StationInvocation station{positional[1], 0, std::nullopt,
                              parser.isSet(QStringLiteral("confirm")),
                              parser.value(QStringLiteral("mac-block"))};
    QString error;
    if (!parser.isSet(QStringLiteral("serial")))
        refuse(QStringLiteral("station needs the fixture's COM port: --serial COMn."));
    station.comNumber =
        orRefuse(parseComPort(parser.value(QStringLiteral("serial")), &error), error);
    if (parser.isSet(QStringLiteral("tcp")))
        station.tcp = orRefuse(parseTcpTarget(parser.value(QStringLiteral("tcp")), &error), error);
    // The report is the station's memory: where it goes on after a stop, and which boards and
    // MACs are done.
    if (settings.reportPath.isEmpty() && !settings.check)
        refuse(QStringLiteral("station needs --report FILE: it goes on from it after a stop."));
    // Its standard output is the operator's screen; the record is the report file.
    if (settings.json && !settings.check)
        refuse(QStringLiteral("--json is for station --check only: the station's record is its "
                              "--report file."));
    for (const QString &name : {QStringLiteral("resume"), QStringLiteral("only"),
                                QStringLiteral("jobs"), QStringLiteral("allow-shared-links")}) {
        if (parser.isSet(name))
            refuse(QStringLiteral("--%1 is not for station: it takes the plan's boards in turn "
                                  "and goes on from its --report.")
                       .arg(name));
    }
    return station;
}

decltype(Invocation::command) command(const QStringList &positional, int waitMs)
{
    QString error;
    if (positional.isEmpty())
        refuse(QStringLiteral("Say what to do: tcp, serial, provision or station."));
    const QString &link = positional.front();
    if (link == QStringLiteral("tcp")) {
        const Words words = verbAndArguments(positional, link, QStringLiteral("HOST[:PORT]"));
        const TcpTarget target = orRefuse(parseTcpTarget(positional[1], &error), error);
        if (waitMs > 0 && words.verb != QStringLiteral("restart"))
            refuse(QStringLiteral("--wait is for restart only."));
        return TcpInvocation{target, tcpSteps(words, waitMs)};
    }
    if (link == QStringLiteral("serial")) {
        const Words words = verbAndArguments(positional, link, QStringLiteral("COMn"));
        if (waitMs > 0 && words.verb != QStringLiteral("restart"))
            refuse(QStringLiteral("--wait is for restart only."));
        const QList<SerialStep> steps = serialSteps(words, waitMs);
        if (isMissingDevicePath(positional[1]))
            return SerialInvocation{0, steps, positional[1]};
        const int number = orRefuse(parseComPort(positional[1], &error), error);
        return SerialInvocation{number, steps, {}};
    }
    if (link == QStringLiteral("provision")) {
        if (positional.size() != 2)
            refuse(QStringLiteral("provision takes one plan file."));
        if (waitMs > 0)
            refuse(QStringLiteral("--wait is for restart only."));
        return ProvisionInvocation{positional[1]};
    }
    refuse(QStringLiteral("\"%1\" is not a command: tcp, serial, provision or station.").arg(link));
}

// Options that only a provisioning run uses are refused elsewhere rather than ignored.
void checkProvisionOnly(const QCommandLineParser &parser, const Invocation &invocation)
{
    if (std::holds_alternative<StationInvocation>(invocation.command))
        return;
    for (const QString &name : {QStringLiteral("serial"), QStringLiteral("tcp"),
                                QStringLiteral("confirm"), QStringLiteral("mac-block")}) {
        if (parser.isSet(name))
            refuse(QStringLiteral("--%1 is for station only.").arg(name));
    }
    if (std::holds_alternative<ProvisionInvocation>(invocation.command))
        return;
    for (const QString &name :
         {QStringLiteral("jobs"), QStringLiteral("board-timeout"), QStringLiteral("retries"),
          QStringLiteral("report"), QStringLiteral("replace-report"), QStringLiteral("resume"),
          QStringLiteral("only"), QStringLiteral("check"), QStringLiteral("allow-shared-links"),
          QStringLiteral("allow-shared-addresses")}) {
        if (parser.isSet(name))
            refuse(QStringLiteral("--%1 is for provision only.").arg(name));
    }
}

} // namespace

std::variant<Invocation, UsageStop> parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    // --wait takes its time optionally, which the parser cannot say.
    constexpr int DefaultWaitMs = 10000;
    QStringList words = arguments;
    words.replaceInStrings(QRegularExpression(QStringLiteral("^--wait\\z")),
                           QStringLiteral("--wait=%1").arg(DefaultWaitMs));
    const QString tryHelp = QStringLiteral("Try '%1 --help'.\n").arg(Program);
    if (!parser.parse(QStringList{Program} + words))
        return UsageStop{parser.errorText(), tryHelp};
    // --help-all would add Qt's own options, which this program does not take.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return UsageStop{{}, usage(parser)};
    if (parser.isSet(QStringLiteral("version")))
        return UsageStop{{}, QStringLiteral("%1 %2\n").arg(Program, AppIdentity::version())};

    Invocation invocation;
    RunSettings &settings = invocation.settings;
    int waitMs = 0;
    constexpr int Hour = 3600000;
    const QString wrong = readNumbers(
        parser, {
                    {QStringLiteral("timeout"), 1, Hour, &settings.timeoutMs},
                    {QStringLiteral("jobs"), 1, 1024, &settings.jobs},
                    {QStringLiteral("board-timeout"), 1, Hour, &settings.boardTimeoutMs},
                    {QStringLiteral("retries"), 0, 10, &settings.retries},
                    {QStringLiteral("wait"), 1, Hour, &waitMs},
                });
    if (!wrong.isEmpty())
        return UsageStop{wrong, tryHelp};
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
    if (settings.resumePath == QStringLiteral("-"))
        return UsageStop{QStringLiteral("--resume reads a report file, not standard input."),
                         tryHelp};
    for (const QString &name : parser.values(QStringLiteral("only")))
        settings.only += name.split(u',', Qt::SkipEmptyParts);
    // An empty list would otherwise mean every board: the opposite of what a script that
    // built it from an empty selection meant.
    if (parser.isSet(QStringLiteral("only")) && settings.only.isEmpty())
        return UsageStop{QStringLiteral("--only needs at least one board name."), tryHelp};
    try {
        const QStringList positional = parser.positionalArguments();
        if (!positional.isEmpty() && positional.front() == QStringLiteral("station")) {
            if (waitMs > 0)
                refuse(QStringLiteral("--wait is for restart only."));
            invocation.command = stationCommand(positional, parser, settings);
        } else {
            invocation.command = command(positional, waitMs);
        }
        checkProvisionOnly(parser, invocation);
    } catch (const Refusal &refusal) {
        return UsageStop{refusal.message, tryHelp};
    }
    return invocation;
}

} // namespace BoardCtl
