/*
 * Gathers the cells of one row in plan_ and makes a BoardPlan of them. Each setter refuses control
 * characters first, then trims and parses, and on failure returns false with the reason in error_.
 * setKeys_ and checkKeys_ remember which keys were taken, so a repeat is caught as it comes.
 * finish goes last: it gives up if a reason is standing, checks that the row has the links its
 * steps need, and fills in a missing name.
 */
#include "tools/boardctl/plan/row_builder.h"

#include "tools/boardctl/cli/plain_text.h"

#include <QRegularExpression>

namespace BoardCtl {

namespace {

const QString FirmwareCode = NetworkSettingsProtocol::FirmwareVersion;
const QString ModelCode = NetworkSettingsProtocol::BoardModel;

} // namespace

bool isParameterColumn(const QString &name)
{
    // Nine digits at most keep toInt in range, as 999999999 is below 2147483647. The \z matches
    // only at the very end, where $ would also accept a line end after the digits.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}\\z"));
    return digits.match(name).hasMatch() && BoardProtocol::parameterAt(name.toInt());
}

bool isSettingColumn(const QString &name)
{
    return NetworkSettingsProtocol::settingWithCode(name.toUpper()) != nullptr;
}

// Only the space separates words, and runs of spaces give no empty ones; a tab stays inside its
// word.
QStringList words(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

RowBuilder::RowBuilder(int place, bool json)
{
    plan_.place = place;
    plan_.json = json;
}

bool RowBuilder::setName(const QString &name)
{
    if (!checkText(QStringLiteral("the board name"), name))
        return false;
    // A name is how a technician tells the boards apart in the report: none may look like
    // another, or print as something else.
    if (const auto bad = firstInvisibleCharacter(name))
        return refuse(QStringLiteral("the board name holds %1").arg(invisibleCharacterName(*bad)));
    // A name of nothing but spaces becomes empty here, and finish then names the row by its link.
    plan_.name = name.trimmed();
    return true;
}

bool RowBuilder::setSerial(const QString &raw)
{
    if (!checkText(QStringLiteral("serial"), raw))
        return false;
    const QString text = raw.trimmed();
    // An empty cell is no error: the link stays unset, and finish decides whether the row can do
    // without it.
    if (text.isEmpty())
        return true;
    plan_.comNumber = parseComPort(text, &error_);
    return plan_.comNumber.has_value();
}

bool RowBuilder::setTcp(const QString &raw)
{
    if (!checkText(QStringLiteral("tcp"), raw))
        return false;
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return true;
    plan_.tcp = parseTcpTarget(text, &error_);
    return plan_.tcp.has_value();
}

bool RowBuilder::addSetting(const QString &code, const QString &raw)
{
    if (!checkText(code, raw) || !checkText(QStringLiteral("a setting's name"), code))
        return false;
    const QString value = raw.trimmed();
    if (value.isEmpty())
        return true;
    // The code may be in any case, but "next" must be in lower case; "Next" goes on to the parser
    // as an ordinary value. It takes the key "MC" in setKeys_, so a second "next" in the same row
    // is refused.
    if (code.compare(QStringLiteral("mc"), Qt::CaseInsensitive) == 0 &&
        value == QStringLiteral("next")) {
        if (!once(setKeys_, QStringLiteral("MC"), code))
            return false;
        plan_.macFromBlock = true;
        return true;
    }
    // The cell is put back together as CODE=VALUE so that it passes the same parser as a verify
    // word. The key remembered is the parsed code, not the header's spelling.
    const auto setting = parseSettingValue(code + u'=' + value, &error_);
    if (!setting || !once(setKeys_, setting->code, code))
        return false;
    plan_.settings << *setting;
    return true;
}

bool RowBuilder::addParameter(const QString &address, const QString &raw)
{
    if (!checkText(address, raw) || !checkText(QStringLiteral("a parameter's name"), address))
        return false;
    const QString value = raw.trimmed();
    if (value.isEmpty())
        return true;
    const auto parameter = parseParameterValue(address + u'=' + value, &error_);
    // The key is the parsed number written out again, so "01" and "1" both come to "1" and the
    // second is refused.
    if (!parameter || !once(setKeys_, QString::number(parameter->address), address))
        return false;
    plan_.parameters << *parameter;
    return true;
}

bool RowBuilder::setRestart(const QString &raw)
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

// Words are matched in lower case only: "SET" falls through to addCheck and is refused for want of
// an equals sign. No words at all mean the same as "set".
bool RowBuilder::setVerify(const QStringList &words)
{
    bool all = words.isEmpty(), none = false;
    for (const QString &word : words) {
        if (!checkText(QStringLiteral("verify"), word))
            return false;
        if (word == QStringLiteral("set"))
            all = true;
        else if (word == QStringLiteral("record")) {
            // Goes through addRecord, so these join whatever a record cell names, without doubles.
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

bool RowBuilder::addRecord(const QStringList &words)
{
    for (const QString &word : words) {
        if (!checkText(QStringLiteral("record"), word))
            return false;
        const QString code = word.toUpper();
        if (code == FirmwareCode || code == ModelCode || isSettingColumn(word)) {
            // A repeat is passed over and not refused, because verify's "record" and a record cell
            // may both name the same code.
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

std::optional<BoardPlan> RowBuilder::finish(QString *error, bool fixtureLinks)
{
    // A standing cell error is reported before the links are looked at. With fixtureLinks the
    // whole of checkLinks is skipped, not just its test for a row without links.
    if (!error_.isEmpty() || (!fixtureLinks && !checkLinks())) {
        *error = plan_.where() + QStringLiteral(": ") + error_;
        return std::nullopt;
    }
    // Noted before the default is filled in below; afterwards a given name and a made-up one could
    // not be told apart.
    plan_.nameGiven = !plan_.name.isEmpty();
    // The TCP address comes before the COM port: a row with both and no name is called by its
    // address.
    if (plan_.name.isEmpty())
        plan_.name = plan_.tcp         ? plan_.tcp->text()
                     : plan_.comNumber ? QStringLiteral("COM%1").arg(*plan_.comNumber)
                                       : plan_.where();
    return BoardPlan(plan_);
}

QString RowBuilder::errorIn(qsizetype column, const QString &header) const
{
    // The column counts from 0 in the code and from 1 in the message, so column 0 reads "column
    // 1".
    return filled(u"%1, column %2 (%3): %4",
                  {plan_.where(), QString::number(column + 1), escapedText(header), error_});
}

bool RowBuilder::checkText(const QString &what, const QString &text)
{
    const auto bad = firstControlCharacter(text);
    if (!bad)
        return true;
    return refuse(QStringLiteral("%1 holds the control character %2")
                      .arg(escapedText(what), controlCharacterName(*bad)));
}

bool RowBuilder::refuse(const QString &message)
{
    error_ = message;
    return false;
}

// Compares by key and keeps the spelling only for the message: "1" and then "01" gives: parameter
// 1 is given twice, as "1" and as "01". The key must not be empty, since its first character is
// read.
bool RowBuilder::once(QMap<QString, QString> &seen, const QString &key, const QString &spelling)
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

bool RowBuilder::addCheck(const QString &word)
{
    // The first equals sign splits the word, so a value may hold others. Without one the index is
    // -1, and with an empty key it is 0; both are refused below before key or value is used.
    const qsizetype equals = word.indexOf(u'=');
    const QString key = word.left(equals);
    const QString value = word.mid(equals + 1);
    if (equals <= 0)
        return refuse(
            QStringLiteral("\"%1\" is not set, none, CODE=VALUE or ADDRESS=VALUE").arg(word));
    const QString code = key.toUpper();
    // These two are compared as plain text and pass no parser, so an empty value has to be refused
    // here.
    if (code == FirmwareCode || code == ModelCode) {
        if (value.isEmpty())
            return refuse(QStringLiteral("\"%1\" checks against nothing").arg(word));
        // Checks have a key map of their own, so a row may both set a key and check it.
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
    // What is no known code is tried as a parameter, so a mistyped code gets its refusal from the
    // parameter parser.
    const auto parameter = parseParameterValue(word, &error_);
    if (!parameter || !once(checkKeys_, QString::number(parameter->address), key))
        return false;
    plan_.parameterChecks << *parameter;
    return true;
}

bool RowBuilder::checkLinks()
{
    if (!plan_.comNumber && !plan_.tcp)
        return refuse(QStringLiteral("no serial port and no tcp address: the row reaches no "
                                     "board"));
    // The message names the first item that needs the port, looking at settings, then checks, then
    // records: a row with only a tcp address and an li cell is told that li goes over the serial
    // link.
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

} // namespace BoardCtl
