/*
 * Turns the text of a CSV plan into a Plan of boards, or refuses it with a message saying where.
 * parseCsv takes the first row as the header, keeps it lower-cased for matching and as typed for
 * messages, and has checkHeader refuse unknown or repeated columns before it reads further rows.
 * Later rows go through csvBoard, which hands the cells in column order to a RowBuilder by way of
 * fillCell and lets it finish the board. The first refusal ends the whole plan, so a partial Plan
 * is not returned.
 */
#include "tools/boardctl/plan/csv_plan.h"

#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/plan/csv_reader.h"
#include "tools/boardctl/plan/row_builder.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace BoardCtl {

namespace {

// The key a column stands for: a parameter by its number ("01" is parameter 1), a setting by
// its code; other columns by their name.
QString columnKey(const QString &name)
{
    // toInt drops leading zeros, so "1" and "01" share the key "1" and checkHeader finds them to
    // be one parameter.
    if (isParameterColumn(name))
        return QString::number(name.toInt());
    return name.toLower();
}

// The known column a header that is none most likely meant: a word a spreadsheet's author
// would write for a setting, or a known name with one letter wrong, added or left out.
QString likelyColumn(const QString &name)
{
    static const QList<std::pair<QString, QString>> words{
        {QStringLiteral("ip"), QStringLiteral("li (the local IP address)")},
        {QStringLiteral("address"), QStringLiteral("li (the local IP address)")},
        {QStringLiteral("port"), QStringLiteral("lp (the local TCP port)")},
        {QStringLiteral("mask"), QStringLiteral("sm (the subnet mask)")},
        {QStringLiteral("netmask"), QStringLiteral("sm (the subnet mask)")},
        {QStringLiteral("subnet"), QStringLiteral("sm (the subnet mask)")},
        {QStringLiteral("gateway"), QStringLiteral("gw (the gateway)")},
        {QStringLiteral("dns"), QStringLiteral("ds (the DNS server)")},
        {QStringLiteral("mac"), QStringLiteral("mc (the MAC address)")},
        {QStringLiteral("name"), QStringLiteral("board")},
        {QStringLiteral("com"), QStringLiteral("serial")},
        {QStringLiteral("host"), QStringLiteral("tcp")},
        {QStringLiteral("check"), QStringLiteral("verify")},
    };
    // Blanks, underscores and hyphens are dropped before comparing, so "net-mask" and "net mask"
    // both match "netmask".
    QString plain = name;
    plain.remove(QRegularExpression(QStringLiteral("[\\s_-]")));
    for (const auto &[word, meant] : words) {
        if (plain == word)
            return meant;
    }
    // One edit apart: the same length with one letter changed, or one letter more or less.
    const auto oneApart = [](const QString &a, const QString &b) {
        // Equal texts are not an edit apart, and a length difference of two or more cannot be
        // closed by one edit.
        if (qAbs(a.size() - b.size()) > 1 || a == b)
            return false;
        // Past the common start, the longer text skips one letter, or both do when the lengths are
        // equal, and the rest must match. For "bord" and "board", i stops at 2; "bord" keeps "rd",
        // "board" skips its "a" and keeps "rd" too, so they are one apart.
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        const QStringView restA = QStringView(a).mid(i + (a.size() >= b.size() ? 1 : 0));
        const QStringView restB = QStringView(b).mid(i + (b.size() >= a.size() ? 1 : 0));
        return restA == restB;
    };
    for (const QString &known :
         {QStringLiteral("board"), QStringLiteral("serial"), QStringLiteral("tcp"),
          QStringLiteral("verify"), QStringLiteral("record")}) {
        // With three letters one edit would reach many unrelated short headers, so "tcp" is not
        // offered for a near miss; "host" still leads to it through the words above.
        if (known.size() > 3 && oneApart(plain, known))
            return known;
    }
    return QString();
}

// Expects the names trimmed and lower-cased in columns, and their spellings at the same indexes in
// typed. Stops at the first column that fails, so one message covers one fault.
bool checkHeader(const QStringList &columns, const QStringList &typed, QString *error)
{
    // From a column's key to the spelling it first had, so that a repeat can quote both.
    QMap<QString, QString> seen;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &name = columns[i];
        const QString where = filled(u"column %1: ", {QString::number(i + 1)});
        if (const auto bad = firstControlCharacter(name)) {
            *error = where + QStringLiteral("a column name holds the control character %1")
                                 .arg(controlCharacterName(*bad));
            return false;
        }
        // parseCsv has already taken the unnamed columns off the end, so an empty name here has a
        // named column somewhere after it.
        if (name.isEmpty()) {
            *error = where + QStringLiteral("a column without a name, before named ones");
            return false;
        }
        const bool known = name == QStringLiteral("board") || name == QStringLiteral("serial") ||
                           name == QStringLiteral("tcp") || name == QStringLiteral("verify") ||
                           name == QStringLiteral("record") || name == QStringLiteral("restart") ||
                           isSettingColumn(name) || isParameterColumn(name);
        if (!known) {
            const QString meant = likelyColumn(name);
            *error = where +
                     filled(u"the column \"%1\" is none of board, serial, tcp, verify, "
                            u"record, restart, a setting (%2) or a parameter address (%3)%4",
                            {escapedText(typed[i]), codeList(), addressList(),
                             meant.isEmpty() ? QString() : filled(u"; did you mean %1?", {meant})});
            return false;
        }
        const QString key = columnKey(name);
        const auto found = seen.constFind(key);
        // The same spelling twice is reported as such. Headers "1" and "01" differ as typed but
        // share a key, so the message quotes both and calls them the same parameter.
        if (found != seen.cend()) {
            *error = where + (*found == typed[i]
                                  ? QStringLiteral("the column \"%1\" comes twice").arg(typed[i])
                                  : QStringLiteral("the columns \"%1\" and \"%2\" are the same "
                                                   "%3, which comes twice")
                                        .arg(*found, typed[i],
                                             key.front().isDigit() ? QStringLiteral("parameter")
                                                                   : QStringLiteral("setting")));
            return false;
        }
        seen.insert(key, typed[i]);
    }
    return true;
}

// Relies on checkHeader having let through only known names: whatever matches none of the tests is
// taken for a parameter at the end. False means the builder refused the cell, and csvBoard then
// asks the builder for the message.
bool fillCell(RowBuilder &row, const QString &column, const QString &cell)
{
    if (column == QStringLiteral("board"))
        return row.setName(cell);
    if (column == QStringLiteral("serial"))
        return row.setSerial(cell);
    if (column == QStringLiteral("tcp"))
        return row.setTcp(cell);
    // The raw cell has to pass checkText before it is trimmed and split into words; a failed check
    // leaves the builder's verify list untouched.
    if (column == QStringLiteral("verify"))
        return row.checkText(column, cell) && row.setVerify(words(cell.trimmed()));
    if (column == QStringLiteral("record"))
        return row.checkText(column, cell) && row.addRecord(words(cell.trimmed()));
    if (column == QStringLiteral("restart"))
        return row.setRestart(cell);
    if (isSettingColumn(column))
        return row.addSetting(column, cell);
    return row.addParameter(column, cell);
}

// A row of nothing but separators (and spaces), as a spreadsheet leaves below its table.
bool isEmptyRow(const CsvRow &row)
{
    return std::all_of(row.fields.begin(), row.fields.end(),
                       [](const QString &field) { return field.trimmed().isEmpty(); });
}

// Builds one board from one row. The error is set whenever no value is returned by the checks
// here, and it uses the header's own spelling of the column.
std::optional<BoardPlan> csvBoard(const QStringList &columns, const QStringList &typed,
                                  const CsvRow &row, QString *error, bool fixtureLinks)
{
    RowBuilder builder(row.line, false);
    // Cells past the header belong to no column. Blank ones are what trailing separators leave and
    // are let pass; one with text would otherwise be dropped unnoticed, so it refuses the row.
    for (qsizetype i = columns.size(); i < row.fields.size(); ++i) {
        if (!row.fields[i].trimmed().isEmpty()) {
            *error = filled(u"line %1, column %2: a cell beyond the header's %3 columns",
                            {QString::number(row.line), QString::number(i + 1),
                             QString::number(columns.size())});
            return std::nullopt;
        }
    }
    bool verifyGiven = false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // A row shorter than the header is allowed: its missing cells reach the builder as empty
        // ones, exactly as if the separators had been written.
        const QString cell = i < row.fields.size() ? row.fields[i] : QString();
        verifyGiven = verifyGiven || columns[i] == QStringLiteral("verify");
        if (!fillCell(builder, columns[i], cell)) {
            *error = builder.errorIn(i, typed[i]);
            return std::nullopt;
        }
    }
    // Without a verify column fillCell never calls setVerify, so it is called here with no words,
    // after the other cells are in.
    if (!verifyGiven)
        builder.setVerify({});
    return builder.finish(error, fixtureLinks);
}

} // namespace

std::optional<Plan> parseCsv(const QByteArray &text, QString *error, bool fixtureLinks)
{
    CsvReader reader(text);
    CsvRow header;
    // The reader returns false both at the end of the text and on an open quote, and only the
    // error tells them apart, so it must start empty.
    error->clear();
    if (!reader.next(header, error)) {
        if (error->isEmpty())
            *error = QStringLiteral("the plan has no header row");
        return std::nullopt;
    }
    QStringList columns;
    QStringList typed; // as the header spells them, for messages
    for (qsizetype i = 0; i < header.fields.size(); ++i) {
        const QString &name = header.fields[i];
        if (const auto bad = firstControlCharacter(name)) {
            *error = QStringLiteral("line %1, column %2: a column name holds the control "
                                    "character %3")
                         .arg(header.line)
                         .arg(i + 1)
                         .arg(controlCharacterName(*bad));
            return std::nullopt;
        }
        // typed and columns grow together and are shortened together below; csvBoard and
        // checkHeader index both with the same i.
        typed << name.trimmed();
        columns << typed.back().toLower();
    }
    Plan plan;
    // Unnamed columns at the end are a spreadsheet's; a cell under one is still refused.
    while (!columns.isEmpty() && columns.back().isEmpty()) {
        columns.removeLast();
        typed.removeLast();
        ++plan.emptyColumns;
    }
    if (!checkHeader(columns, typed, error)) {
        *error = QStringLiteral("line %1, ").arg(header.line) + *error;
        return std::nullopt;
    }
    // An upper estimate for plans with "\n" line ends: a header and three boards, each line ended,
    // count four. Blank lines and line ends inside quotes only make it larger.
    plan.boards.reserve(text.count('\n'));
    CsvRow row;
    while (reader.next(row, error)) {
        // The reader itself skips a row whose single field is blank, so the rows counted here have
        // at least one separator.
        if (isEmptyRow(row)) {
            ++plan.emptyRows;
            continue;
        }
        const auto board = csvBoard(columns, typed, row, error, fixtureLinks);
        if (!board)
            return std::nullopt;
        plan.boards << *board;
    }
    // The loop also ends on an unclosed quote; the boards read so far are then dropped rather than
    // returned as a shorter plan.
    if (!error->isEmpty())
        return std::nullopt;
    return plan;
}

} // namespace BoardCtl
