/*
 * Gathers what the completion scripts need from the programs' option, command and COM port tables
 * into one ShellModel each. boardctlModel() fills every part of it, turning the client's own value
 * and command kinds into an Offer. boardsimModel() sets the program's name and options alone; its
 * empty command and device lists make the script writers drop those sections.
 */
#include "tools/table_texts/shell_model.h"

#include "serial/com_ports.h"
#include "tools/boardctl/cli/option_table.h"
#include "tools/boardctl/steps/board_targets.h"
#include "tools/boardsim/options.h"

namespace TableTexts {

namespace {

// The options both programs take from the parser itself.
QList<ShellOption> standardOptions()
{
    // The rows name no value, so takesValue stays false and the next word counts as an argument.
    return {{QStringLiteral("-h")}, {QStringLiteral("--help")}, {QStringLiteral("--help-all")},
            {QStringLiteral("-v")}, {QStringLiteral("-V")},     {QStringLiteral("--version")}};
}

QStringList names(const QList<ShellOption> &options)
{
    QStringList list;
    for (const ShellOption &option : options)
        list << option.name;
    return list;
}

Offer offer(BoardCtl::ValueKind kind)
{
    // No default label, so a compiler that warns about unhandled enumerators points here when a
    // kind is added.
    switch (kind) {
    case BoardCtl::ValueKind::File:
        return Offer::Files;
    case BoardCtl::ValueKind::ComPort:
        return Offer::Ports;
    case BoardCtl::ValueKind::Host:
        return Offer::Hosts;
    case BoardCtl::ValueKind::None:
        break;
    }
    return Offer::Nothing;
}

Offer boardOffer(BoardCtl::Command command)
{
    switch (command) {
    case BoardCtl::Command::Tcp:
        return Offer::Hosts;
    case BoardCtl::Command::Serial:
        return Offer::Ports;
    case BoardCtl::Command::Provision:
    case BoardCtl::Command::Station:
        break;
    }
    return Offer::Files;
}

} // namespace

ShellModel boardctlModel()
{
    ShellModel model;
    model.program = QStringLiteral("velmora-boardctl");
    model.options = standardOptions();
    for (const BoardCtl::OptionRow &row : BoardCtl::optionRows()) {
        // --wait takes its time only after "=", so the word after it is the next argument.
        const bool optionalValue = !row.verb.isEmpty();
        model.options << ShellOption{QStringLiteral("--") + row.name,
                                     !row.valueName.isEmpty() && !optionalValue,
                                     offer(row.completes)};
    }
    for (const BoardCtl::CommandText &text : BoardCtl::commands()) {
        // The standard options are not rows of the table, so takenBy cannot bring them in; they
        // are put first by hand.
        ShellCommand command{text.name, names(standardOptions()), boardOffer(text.command), {}};
        for (const BoardCtl::OptionRow &row : BoardCtl::optionRows()) {
            if (row.takenBy.testFlag(text.command))
                command.options << QStringLiteral("--") + row.name;
        }
        // candidates is a function that may be unset; such a verb is followed by nothing the shell
        // can offer.
        for (const BoardCtl::VerbText &verb : text.verbs)
            command.verbs << ShellVerb{verb.name,
                                       verb.candidates ? verb.candidates() : QStringList()};
        model.commands << command;
    }
    for (int number = 1; number <= BoardCtl::HighestComNumber; ++number) {
        // Numbers without a device are skipped. /dev/ttyS0 at number 1 would be written
        // "1:/dev/ttyS0", and the scripts split it at the first colon.
        const QString device = ComPorts::tableDevice(number);
        if (!device.isEmpty())
            model.comDevices << QStringLiteral("%1:%2").arg(number).arg(device);
    }
    return model;
}

ShellModel boardsimModel()
{
    ShellModel model;
    model.program = QStringLiteral("velmora-boardsim");
    model.options = standardOptions();
    for (const BoardSim::OptionRow &row : BoardSim::optionRows())
        model.options << ShellOption{QStringLiteral("--") + row.name, !row.valueName.isEmpty()};
    return model;
}

} // namespace TableTexts
