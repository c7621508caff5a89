#include "tools/boardctl/plan/provision_plan.h"

#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/plan/csv_reader.h"
#include "tools/boardctl/plan/json_duplicate_keys.h"
#include "tools/boardctl/plan/json_elements.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace BoardCtl {

namespace {

const QString FirmwareCode = NetworkSettingsProtocol::FirmwareVersion;
const QString ModelCode = NetworkSettingsProtocol::BoardModel;

bool isParameterColumn(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}\\z"));
    return digits.match(name).hasMatch() && BoardProtocol::parameterAt(name.toInt());
}

bool isSettingColumn(const QString &name)
{
    return NetworkSettingsProtocol::settingWithCode(name.toUpper()) != nullptr;
}

// Fills one board's plan from its cells and tells what is wrong with them, naming the row.
// Every text is taken whole: a control character anywhere refuses it before any trimming, so a
// line end cannot ride on a value that looks right, and a key given twice under any spelling
// ("1" and "01", "li" and "LI") is refused rather than one value silently winning.
class RowBuilder
{
public:
    RowBuilder(int place, bool json)
    {
        plan_.place = place;
        plan_.json = json;
    }

    bool setName(const QString &name)
    {
        if (!checkText(QStringLiteral("the board name"), name))
            return false;
        // A name is how a technician tells the boards apart in the report: none may look like
        // another, or print as something else.
        if (const auto bad = firstInvisibleCharacter(name))
            return refuse(
                QStringLiteral("the board name holds %1").arg(invisibleCharacterName(*bad)));
        plan_.name = name.trimmed();
        return true;
    }

    bool setSerial(const QString &raw)
    {
        if (!checkText(QStringLiteral("serial"), raw))
            return false;
        const QString text = raw.trimmed();
        if (text.isEmpty())
            return true;
        plan_.comNumber = parseComPort(text, &error_);
        return plan_.comNumber.has_value();
    }

    bool setTcp(const QString &raw)
    {
        if (!checkText(QStringLiteral("tcp"), raw))
            return false;
        const QString text = raw.trimmed();
        if (text.isEmpty())
            return true;
        plan_.tcp = parseTcpTarget(text, &error_);
        return plan_.tcp.has_value();
    }

    bool addSetting(const QString &code, const QString &raw)
    {
        if (!checkText(code, raw) || !checkText(QStringLiteral("a setting's name"), code))
            return false;
        const QString value = raw.trimmed();
        if (value.isEmpty())
            return true;
        if (code.compare(QStringLiteral("mc"), Qt::CaseInsensitive) == 0 &&
            value == QStringLiteral("next")) {
            if (!once(setKeys_, QStringLiteral("MC"), code))
                return false;
            plan_.macFromBlock = true;
            return true;
        }
        const auto setting = parseSettingValue(code + u'=' + value, &error_);
        if (!setting || !once(setKeys_, setting->code, code))
            return false;
        plan_.settings << *setting;
        return true;
    }

    bool addParameter(const QString &address, const QString &raw)
    {
        if (!checkText(address, raw) || !checkText(QStringLiteral("a parameter's name"), address))
            return false;
        const QString value = raw.trimmed();
        if (value.isEmpty())
            return true;
        const auto parameter = parseParameterValue(address + u'=' + value, &error_);
        if (!parameter || !once(setKeys_, QString::number(parameter->address), address))
            return false;
        plan_.parameters << *parameter;
        return true;
    }

    // yes or no; nothing given is no.
    bool setRestart(const QString &raw)
    {
        if (!checkText(QStringLiteral("restart"), raw))
            return false;
        const QString text = raw.trimmed().toLower();
        if (text.isEmpty() || text == QStringLiteral("no")) {
            plan_.restart = false;
            return true;
        }
        if (text == QStringLiteral("yes")) {
            plan_.restart = true;
            return true;
        }
        return refuse(
            QStringLiteral("restart is yes or no, not \"%1\"").arg(escapedText(raw.trimmed())));
    }

    bool setVerify(const QStringList &words)
    {
        bool all = words.isEmpty(), none = false;
        for (const QString &word : words) {
            if (!checkText(QStringLiteral("verify"), word))
                return false;
            if (word == QStringLiteral("set"))
                all = true;
            else if (word == QStringLiteral("record")) {
                if (!addRecord({QStringLiteral("mc"), FirmwareCode, ModelCode}))
                    return false;
            } else if (word == QStringLiteral("none"))
                none = true;
            else if (!addCheck(word))
                return false;
        }
        if (none && (all || !plan_.settingChecks.isEmpty() || !plan_.parameterChecks.isEmpty()))
            return refuse(QStringLiteral("verify \"none\" goes alone"));
        // "record" alone reads more; it does not stand in for the read-back of what is set.
        const bool checks = !plan_.settingChecks.isEmpty() || !plan_.parameterChecks.isEmpty();
        plan_.verifySet = (all || !checks) && !none;
        return true;
    }

    bool addRecord(const QStringList &words)
    {
        for (const QString &word : words) {
            if (!checkText(QStringLiteral("record"), word))
                return false;
            const QString code = word.toUpper();
            if (code == FirmwareCode || code == ModelCode || isSettingColumn(word)) {
                if (!plan_.recordCodes.contains(code))
                    plan_.recordCodes << code;
            } else if (isParameterColumn(word)) {
                const int address = word.toInt();
                if (!plan_.recordAddresses.contains(address))
                    plan_.recordAddresses << address;
            } else {
                return refuse(QStringLiteral("\"%1\" is not a setting (%2, vr, mn) or a "
                                             "parameter address (%3) to record")
                                  .arg(escapedText(word), codeList(), addressList()));
            }
        }
        return true;
    }

    // fixtureLinks: the run gives every row its links, so a row may name none.
    std::optional<BoardPlan> finish(QString *error, bool fixtureLinks)
    {
        if (!error_.isEmpty() || (!fixtureLinks && !checkLinks())) {
            *error = plan_.where() + QStringLiteral(": ") + error_;
            return std::nullopt;
        }
        plan_.nameGiven = !plan_.name.isEmpty();
        if (plan_.name.isEmpty())
            plan_.name = plan_.tcp         ? plan_.tcp->text()
                         : plan_.comNumber ? QStringLiteral("COM%1").arg(*plan_.comNumber)
                                           : plan_.where();
        return BoardPlan(plan_);
    }

    QString error() const { return plan_.where() + QStringLiteral(": ") + error_; }
    // The message of a cell: its line, and its column by number and as the header names it.
    QString errorIn(qsizetype column, const QString &header) const
    {
        return filled(u"%1, column %2 (%3): %4",
                      {plan_.where(), QString::number(column + 1), escapedText(header), error_});
    }

    bool checkText(const QString &what, const QString &text)
    {
        const auto bad = firstControlCharacter(text);
        if (!bad)
            return true;
        return refuse(QStringLiteral("%1 holds the control character %2")
                          .arg(escapedText(what), controlCharacterName(*bad)));
    }

private:
    bool refuse(const QString &message)
    {
        error_ = message;
        return false;
    }

    // The key by which the board knows it, spelt as the plan spelt it, for the message.
    bool once(QMap<QString, QString> &seen, const QString &key, const QString &spelling)
    {
        const auto found = seen.constFind(key);
        if (found == seen.cend()) {
            seen.insert(key, spelling);
            return true;
        }
        const QString shown =
            key.front().isDigit() ? QStringLiteral("parameter ") + key : key.toLower();
        if (*found == spelling)
            return refuse(QStringLiteral("%1 is given twice").arg(shown));
        return refuse(QStringLiteral("%1 is given twice, as \"%2\" and as \"%3\"")
                          .arg(shown, escapedText(*found), escapedText(spelling)));
    }

    bool addCheck(const QString &word)
    {
        const qsizetype equals = word.indexOf(u'=');
        const QString key = word.left(equals);
        const QString value = word.mid(equals + 1);
        if (equals <= 0)
            return refuse(
                QStringLiteral("\"%1\" is not set, none, CODE=VALUE or ADDRESS=VALUE").arg(word));
        const QString code = key.toUpper();
        if (code == FirmwareCode || code == ModelCode) {
            if (value.isEmpty())
                return refuse(QStringLiteral("\"%1\" checks against nothing").arg(word));
            if (!once(checkKeys_, code, key))
                return false;
            plan_.settingChecks << SettingValue{code, value};
            return true;
        }
        if (isSettingColumn(key)) {
            const auto setting = parseSettingValue(word, &error_);
            if (!setting || !once(checkKeys_, setting->code, key))
                return false;
            plan_.settingChecks << *setting;
            return true;
        }
        const auto parameter = parseParameterValue(word, &error_);
        if (!parameter || !once(checkKeys_, QString::number(parameter->address), key))
            return false;
        plan_.parameterChecks << *parameter;
        return true;
    }

    bool checkLinks()
    {
        if (!plan_.comNumber && !plan_.tcp)
            return refuse(QStringLiteral("no serial port and no tcp address: the row reaches no "
                                         "board"));
        if (!plan_.comNumber && (!plan_.settings.isEmpty() || !plan_.settingChecks.isEmpty() ||
                                 !plan_.recordCodes.isEmpty()))
            return refuse(QStringLiteral("%1 goes over the serial link, and the row has no serial "
                                         "port")
                              .arg(!plan_.settings.isEmpty() ? plan_.settings.front().code.toLower()
                                   : !plan_.settingChecks.isEmpty()
                                       ? plan_.settingChecks.front().code.toLower()
                                       : plan_.recordCodes.front().toLower()));
        if (!plan_.tcp && (!plan_.parameters.isEmpty() || !plan_.parameterChecks.isEmpty() ||
                           !plan_.recordAddresses.isEmpty()))
            return refuse(QStringLiteral("parameters go over TCP, and the row has no tcp address"));
        return true;
    }

    BoardRow plan_;
    QString error_;
    QMap<QString, QString> setKeys_;   // what the row sets, by the board's key
    QMap<QString, QString> checkKeys_; // what it checks
};

QStringList words(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// --- CSV ----------------------------------------------------------------------------------------

// The key a column stands for: a parameter by its number ("01" is parameter 1), a setting by
// its code; other columns by their name.
QString columnKey(const QString &name)
{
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
    QString plain = name;
    plain.remove(QRegularExpression(QStringLiteral("[\\s_-]")));
    for (const auto &[word, meant] : words) {
        if (plain == word)
            return meant;
    }
    // One edit apart: the same length with one letter changed, or one letter more or less.
    const auto oneApart = [](const QString &a, const QString &b) {
        if (qAbs(a.size() - b.size()) > 1 || a == b)
            return false;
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
        if (known.size() > 3 && oneApart(plain, known))
            return known;
    }
    return QString();
}

bool checkHeader(const QStringList &columns, const QStringList &typed, QString *error)
{
    QMap<QString, QString> seen;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &name = columns[i];
        const QString where = filled(u"column %1: ", {QString::number(i + 1)});
        if (const auto bad = firstControlCharacter(name)) {
            *error = where + QStringLiteral("a column name holds the control character %1")
                                 .arg(controlCharacterName(*bad));
            return false;
        }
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

bool fillCell(RowBuilder &row, const QString &column, const QString &cell)
{
    if (column == QStringLiteral("board"))
        return row.setName(cell);
    if (column == QStringLiteral("serial"))
        return row.setSerial(cell);
    if (column == QStringLiteral("tcp"))
        return row.setTcp(cell);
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

std::optional<BoardPlan> csvBoard(const QStringList &columns, const QStringList &typed,
                                  const CsvRow &row, QString *error, bool fixtureLinks)
{
    RowBuilder builder(row.line, false);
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
        const QString cell = i < row.fields.size() ? row.fields[i] : QString();
        verifyGiven = verifyGiven || columns[i] == QStringLiteral("verify");
        if (!fillCell(builder, columns[i], cell)) {
            *error = builder.errorIn(i, typed[i]);
            return std::nullopt;
        }
    }
    if (!verifyGiven)
        builder.setVerify({});
    return builder.finish(error, fixtureLinks);
}

std::optional<Plan> parseCsv(const QByteArray &text, QString *error, bool fixtureLinks)
{
    CsvReader reader(text);
    CsvRow header;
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
    plan.boards.reserve(text.count('\n'));
    CsvRow row;
    while (reader.next(row, error)) {
        if (isEmptyRow(row)) {
            ++plan.emptyRows;
            continue;
        }
        const auto board = csvBoard(columns, typed, row, error, fixtureLinks);
        if (!board)
            return std::nullopt;
        plan.boards << *board;
    }
    if (!error->isEmpty())
        return std::nullopt;
    return plan;
}

// --- JSON ---------------------------------------------------------------------------------------

std::optional<QString> jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        return QString::number(value.toInteger());
    return std::nullopt;
}

bool fillJsonMap(RowBuilder &row, const QString &key, const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        *error = QStringLiteral("\"%1\" must be an object").arg(key);
        return false;
    }
    const QJsonObject map = value.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const auto text = jsonText(it.value());
        if (!text) {
            *error =
                QStringLiteral("the value of \"%1\" in \"%2\" must be a text or a whole number")
                    .arg(it.key(), key);
            return false;
        }
        const bool done = key == QStringLiteral("settings") ? row.addSetting(it.key(), *text)
                                                            : row.addParameter(it.key(), *text);
        if (!done)
            return false;
    }
    return true;
}

std::optional<QStringList> jsonWords(const QJsonValue &value)
{
    if (value.isString())
        return words(value.toString());
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &word : value.toArray()) {
        if (!word.isString())
            return std::nullopt;
        list << word.toString();
    }
    return list;
}

bool fillJsonKey(RowBuilder &row, const QString &key, const QJsonValue &value, QString *error)
{
    if (key == QStringLiteral("settings") || key == QStringLiteral("parameters"))
        return fillJsonMap(row, key, value, error);
    if (key == QStringLiteral("verify") || key == QStringLiteral("record")) {
        const auto list = jsonWords(value);
        if (!list) {
            *error = QStringLiteral("\"%1\" must be a text or an array of texts").arg(key);
            return false;
        }
        return key == QStringLiteral("record") ? row.addRecord(*list) : row.setVerify(*list);
    }
    if (key == QStringLiteral("restart")) {
        if (value.isBool())
            return row.setRestart(value.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
        if (!value.isString()) {
            *error = QStringLiteral("\"restart\" must be \"yes\", \"no\", true or false");
            return false;
        }
        return row.setRestart(value.toString());
    }
    const bool known = key == QStringLiteral("board") || key == QStringLiteral("serial") ||
                       key == QStringLiteral("tcp");
    if (!known) {
        *error =
            QStringLiteral("\"%1\" is none of board, serial, tcp, settings, parameters, verify, "
                           "record, restart")
                .arg(key);
        return false;
    }
    if (!value.isString()) {
        *error = QStringLiteral("\"%1\" must be a text").arg(key);
        return false;
    }
    if (key == QStringLiteral("board"))
        return row.setName(value.toString());
    return key == QStringLiteral("serial") ? row.setSerial(value.toString())
                                           : row.setTcp(value.toString());
}

std::optional<BoardPlan> jsonBoard(const QJsonValue &value, int number, QString *error,
                                   bool fixtureLinks)
{
    const QString where = QStringLiteral("board %1").arg(number);
    if (!value.isObject()) {
        *error = where + QStringLiteral(": must be an object");
        return std::nullopt;
    }
    RowBuilder builder(number, true);
    const QJsonObject object = value.toObject();
    if (!object.contains(QStringLiteral("verify")))
        builder.setVerify({});
    for (auto it = object.begin(); it != object.end(); ++it) {
        QString own;
        if (!fillJsonKey(builder, it.key(), it.value(), &own)) {
            *error = own.isEmpty() ? builder.error() : where + QStringLiteral(": ") + own;
            return std::nullopt;
        }
    }
    return builder.finish(error, fixtureLinks);
}

// One value of the text, parsed alone; null when it is not JSON.
std::optional<QJsonValue> sliceValue(const QByteArray &content, const JsonSlice &slice)
{
    QByteArray wrapped;
    wrapped.reserve(slice.size + 2);
    wrapped += '[';
    wrapped += QByteArrayView(content).sliced(slice.start, slice.size);
    wrapped += ']';
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &parseError);
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// A board's message with the line its object starts on, as an editor shows the file:
// "board 3 (line 12): ...".
QString withLine(const QString &message, int number, const QByteArray &content, qsizetype start)
{
    const QString prefix = QStringLiteral("board %1: ").arg(number);
    if (!message.startsWith(prefix))
        return message;
    const qsizetype line = QByteArrayView(content).first(start).count('\n') + 1;
    return QStringLiteral("board %1 (line %2): ").arg(number).arg(line) +
           message.mid(prefix.size());
}

// The plan read a board at a time, the document never built whole. False when a part is not
// JSON, or not of the plain shape: the whole text is then parsed the usual way, for its own
// message. A plan that is JSON gets the same verdict either way, in the same order: duplicate
// keys first, then the first board that is wrong.
bool parseJsonSliced(const QByteArray &content, std::optional<Plan> *result, QString *error,
                     bool fixtureLinks)
{
    std::vector<JsonSlice> others;
    const auto slices = jsonBoardSlices(content, &others);
    if (!slices)
        return false;
    for (const JsonSlice &other : others) {
        if (!sliceValue(content, other))
            return false;
    }
    Plan plan;
    plan.boards.reserve(qsizetype(slices->size()));
    QString boardError;
    int number = 0;
    for (const JsonSlice &slice : *slices) {
        const auto value = sliceValue(content, slice);
        if (!value)
            return false;
        ++number;
        if (!boardError.isEmpty())
            continue;
        auto board = jsonBoard(*value, number, &boardError, fixtureLinks);
        if (board)
            plan.boards << std::move(*board);
        else
            boardError = withLine(boardError, number, content, slice.start);
    }
    if (const auto twice = firstDuplicateKey(content)) {
        *error = QStringLiteral("line %1: the key \"%2\" comes twice in one object")
                     .arg(twice->line)
                     .arg(escapedText(twice->key));
        *result = std::nullopt;
        return true;
    }
    if (!boardError.isEmpty()) {
        *error = boardError;
        *result = std::nullopt;
        return true;
    }
    *result = std::move(plan);
    return true;
}

std::optional<Plan> parseJson(const QByteArray &content, QString *error, bool fixtureLinks)
{
    std::optional<Plan> sliced;
    if (parseJsonSliced(content, &sliced, error, fixtureLinks))
        return sliced;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (document.isNull()) {
        // Where an editor shows it: the line, and the column in characters.
        const QByteArrayView before =
            QByteArrayView(content).first(qMin<qsizetype>(parseError.offset, content.size()));
        const qsizetype lineStart = before.lastIndexOf('\n') + 1;
        *error = QStringLiteral("line %1, column %2: not JSON: %3")
                     .arg(before.count('\n') + 1)
                     .arg(QString::fromUtf8(before.sliced(lineStart)).size() + 1)
                     .arg(parseError.errorString());
        return std::nullopt;
    }
    if (const auto twice = firstDuplicateKey(content)) {
        *error = QStringLiteral("line %1: the key \"%2\" comes twice in one object")
                     .arg(twice->line)
                     .arg(escapedText(twice->key));
        return std::nullopt;
    }
    const QJsonValue boards = document.isArray()
                                  ? QJsonValue(document.array())
                                  : document.object().value(QStringLiteral("boards"));
    if (!boards.isArray()) {
        *error = QStringLiteral("the plan must be an array of boards or an object whose "
                                "\"boards\" is one");
        return std::nullopt;
    }
    Plan plan;
    int number = 0;
    for (const QJsonValue &value : boards.toArray()) {
        const auto board = jsonBoard(value, ++number, error, fixtureLinks);
        if (!board)
            return std::nullopt;
        plan.boards << *board;
    }
    return plan;
}

} // namespace

// --- Reading ------------------------------------------------------------------------------------

PlanFormat planFormatOf(const QString &path, const QByteArray &content)
{
    if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return PlanFormat::Json;
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return PlanFormat::Csv;
    const QByteArray start = content.trimmed().left(1);
    return start == "{" || start == "[" ? PlanFormat::Json : PlanFormat::Csv;
}

std::optional<Plan> parsePlan(const QByteArray &content, PlanFormat format, QString *error,
                              bool fixtureLinks)
{
    const auto decoded = decodePlan(content, error);
    if (!decoded)
        return std::nullopt;
    auto plan = format == PlanFormat::Json ? parseJson(decoded->utf8, error, fixtureLinks)
                                           : parseCsv(decoded->utf8, error, fixtureLinks);
    if (plan)
        plan->encoding = decoded->encoding;
    return plan;
}

std::optional<Plan> readPlan(const QString &path, QString *error, bool fixtureLinks)
{
    // A plan is a few lines a board; anything far larger is not one.
    constexpr qint64 MaxPlanBytes = 64 * 1024 * 1024;
    QFile file(path);
    const bool opened = path == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : file.open(QIODevice::ReadOnly);
    if (!opened) {
        *error = QStringLiteral("cannot read the plan %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // A file says how long it is, and is read into a block of that size.
    const bool tooLarge = !file.isSequential() && file.size() > MaxPlanBytes;
    QByteArray content;
    if (!tooLarge)
        content = file.read(file.isSequential() ? MaxPlanBytes + 1 : file.size() + 1);
    if (tooLarge || content.size() > MaxPlanBytes) {
        *error =
            QStringLiteral("the plan %1 is larger than %2 MB").arg(path).arg(MaxPlanBytes >> 20);
        return std::nullopt;
    }
    const PlanFormat format = planFormatOf(path, content);
    auto plan = parsePlan(std::exchange(content, {}), format, error, fixtureLinks);
    if (!plan) {
        *error = path + QStringLiteral(": ") + *error;
        return std::nullopt;
    }
    if (plan->boards.isEmpty()) {
        *error = path + QStringLiteral(": the plan holds no board");
        return std::nullopt;
    }
    return plan;
}

} // namespace BoardCtl
