/*
 * Holds the option table and turns a row into the words that say whom the option is for. Each row
 * carries a set of commands and may name a single verb; optionScope makes a phrase of these, and
 * optionRefusal builds its sentence on that phrase unless the command brings its own wording. The
 * table is built on the first call and not changed afterwards, so the references handed out stay
 * good while the program runs.
 */
#include "tools/boardctl/cli/option_table.h"

#include <algorithm>

namespace BoardCtl {

namespace {

// Sets named once for the rows below. Adding a command to one of them gives it every option whose
// row uses that set.
constexpr Commands Links = Commands(Command::Tcp) | Command::Serial;
constexpr Commands Plans = Commands(Command::Provision) | Command::Station;
constexpr Commands ProvisionOnly = Commands(Command::Provision);
constexpr Commands StationOnly = Commands(Command::Station);

} // namespace

const QList<OptionRow> &optionRows()
{
    // Fields are filled by position, so a row that sets a ValueKind needs the empty {} for the
    // verb before it; an empty {} in second place makes the option a switch.
    static const QList<OptionRow> rows = {
        {QStringLiteral("json"),
         {},
         QStringLiteral("Print the results as one JSON object for other programs "
                        "(provision: its report as JSON Lines, one object a line)."),
         AllCommands},
        {QStringLiteral("timeout"), QStringLiteral("ms"),
         QStringLiteral("How long to wait for each answer and connection (default 2000)."),
         AllCommands},
        {QStringLiteral("jobs"), QStringLiteral("n"),
         QStringLiteral("how many boards at once (default 8; a serial port is only ever used "
                        "by one)."),
         ProvisionOnly},
        {QStringLiteral("board-timeout"), QStringLiteral("ms"),
         QStringLiteral("how long one board's attempt may take (default 60000)."), Plans},
        {QStringLiteral("retries"), QStringLiteral("n"),
         QStringLiteral("further attempts for a board whose link failed or that did not answer "
                        "(default 1)."),
         Plans},
        {QStringLiteral("report"),
         QStringLiteral("file"),
         QStringLiteral("write a JSON Lines record of every board to this file as it finishes "
                        "(-: standard output)."),
         Plans,
         {},
         ValueKind::File},
        {QStringLiteral("replace-report"),
         {},
         QStringLiteral("let --report start anew a file that holds an earlier report."),
         Plans},
        {QStringLiteral("resume"),
         QStringLiteral("report"),
         QStringLiteral("skip the boards this earlier report shows done from the rows as they "
                        "are (a report not there yet: a first pass)."),
         ProvisionOnly,
         {},
         ValueKind::File},
        {QStringLiteral("only"), QStringLiteral("names"),
         QStringLiteral("run only these boards (names, comma-separated)."), ProvisionOnly},
        {QStringLiteral("check"),
         {},
         QStringLiteral("check the plan and print what each board would be sent; send "
                        "nothing."),
         Plans},
        {QStringLiteral("wait"), QStringLiteral("ms"),
         QStringLiteral("wait until the board is back, at most ms (--wait alone: 10000)."), Links,
         QStringLiteral("restart")},
        {QStringLiteral("allow-shared-links"),
         {},
         QStringLiteral("let rows share a COM port or TCP address; they run one after another."),
         ProvisionOnly},
        {QStringLiteral("allow-shared-addresses"),
         {},
         QStringLiteral("let two rows give their boards one li or one mc."),
         Plans},
        {QStringLiteral("serial"),
         QStringLiteral("COMn"),
         QStringLiteral("the fixture's COM port (required)."),
         StationOnly,
         {},
         ValueKind::ComPort},
        {QStringLiteral("tcp"),
         QStringLiteral("HOST[:PORT]"),
         QStringLiteral("the fixture's board's TCP address."),
         StationOnly,
         {},
         ValueKind::Host},
        {QStringLiteral("confirm"),
         {},
         QStringLiteral("wait for Enter, not for the board, to go on after it is put in and "
                        "after it is taken out."),
         StationOnly},
        {QStringLiteral("mac-block"), QStringLiteral("range"),
         QStringLiteral("the MACs (FIRST-LAST or FIRST/COUNT) to give rows whose mc is \"next\" "
                        "or empty."),
         StationOnly},
    };
    return rows;
}

QString optionScope(const OptionRow &row)
{
    // A verb is narrower than the commands and wins over them: wait is taken by Links, yet its
    // scope reads "restart".
    if (!row.verb.isEmpty())
        return row.verb;
    if (row.takenBy == AllCommands)
        return {};
    // Names come in the order of commands(), whatever order the set was written in.
    QStringList names;
    for (const CommandText &command : commands()) {
        if (row.takenBy.testFlag(command.command))
            names << command.name;
    }
    return wordList(names, QStringLiteral("and"));
}

// The name must be one of the table's, without the dashes: the search result is dereferenced as it
// is, with no row to stand for an unknown name.
const OptionRow &optionRow(const QString &name)
{
    const QList<OptionRow> &rows = optionRows();
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const OptionRow &row) { return row.name == name; });
}

// Expects an option that some command does not take: a row for AllCommands has an empty scope, and
// the sentence would name nobody.
QString optionRefusal(const OptionRow &row, const CommandText &command)
{
    // The command's own wording is passed over for an option tied to a verb, so wait yields
    // "--wait is for restart only." even where the command has a refusal of its own.
    if (row.verb.isEmpty() && !command.optionRefusal.isEmpty())
        return QStringLiteral("--%1 %2").arg(row.name, command.optionRefusal);
    return QStringLiteral("--%1 is for %2 only.").arg(row.name, optionScope(row));
}

} // namespace BoardCtl
