/*
 * Turns setting words into codes and values checked against the protocol's table, and compares a
 * board's answer with the value given. Typed codes are looked up in upper case, and the results
 * carry the table's own spelling. A list parser gives up at the first bad word, with the reason in
 * error and nothing returned of what came before.
 */
#include "tools/boardctl/steps/setting_arguments.h"

namespace BoardCtl {

namespace {

using NetworkSettingsProtocol::Setting;
using NetworkSettingsProtocol::ValueKind;

const Setting *knownSetting(const QString &word, QString *error)
{
    const Setting *setting = NetworkSettingsProtocol::settingWithCode(word.toUpper());
    if (!setting)
        *error = QStringLiteral("\"%1\" is not a setting; the board has %2.").arg(word, codeList());
    return setting;
}

QString kindText(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Ipv4Address:
        return QStringLiteral("an IPv4 address such as 192.168.0.200");
    case ValueKind::Port:
        return QStringLiteral("a port from 0 to 65535");
    case ValueKind::MacAddress:
        return QStringLiteral("six hex pairs such as 40:D8:55:10:40:00");
    }
    return QString();
}

} // namespace

QStringList allCodes()
{
    QStringList codes;
    for (const Setting &setting : NetworkSettingsProtocol::settings())
        codes << setting.code.toLower();
    return codes;
}

QString codeList()
{
    return allCodes().join(QStringLiteral(", "));
}

std::optional<QStringList> parseSettingCodes(const QStringList &words, QString *error)
{
    QStringList codes;
    for (const QString &word : words) {
        // Only the lower-case word counts; "ALL" goes on to knownSetting as a code. The codes come
        // in table order, and one also named alone appears twice.
        if (word == QStringLiteral("all")) {
            for (const Setting &setting : NetworkSettingsProtocol::settings())
                codes << setting.code;
            continue;
        }
        const Setting *setting = knownSetting(word, error);
        if (!setting)
            return std::nullopt;
        // Taken from the table, so "li" is stored in the table's spelling, not as typed.
        codes << setting->code;
    }
    return codes;
}

bool checkSettingValue(const Setting &setting, const QString &value, QString *error)
{
    // error is written only when the value is refused.
    if (NetworkSettingsProtocol::isValidValue(setting.kind, value))
        return true;
    *error = QStringLiteral("\"%1\" is not a value for %2, which takes %3.")
                 .arg(value, setting.code.toLower(), kindText(setting.kind));
    return false;
}

std::optional<SettingValue> parseSettingValue(const QString &word, QString *error)
{
    const qsizetype equals = word.indexOf(u'=');
    if (equals < 0) {
        *error = QStringLiteral("\"%1\" is not CODE=VALUE.").arg(word);
        return std::nullopt;
    }
    const Setting *setting = knownSetting(word.left(equals), error);
    if (!setting)
        return std::nullopt;
    const QString value = word.mid(equals + 1);
    if (!checkSettingValue(*setting, value, error))
        return std::nullopt;
    return SettingValue{setting->code, value};
}

std::optional<QList<SettingValue>> parseSettingValues(const QStringList &words, QString *error)
{
    QList<SettingValue> values;
    for (const QString &word : words) {
        const auto value = parseSettingValue(word, error);
        if (!value)
            return std::nullopt;
        values << *value;
    }
    return values;
}

bool sameSettingValue(const QString &code, const QString &answer, const QString &given)
{
    const Setting *setting = NetworkSettingsProtocol::settingWithCode(code);
    // With a code outside the table, or an answer not valid for its kind, there is nothing to
    // compare by number, so the texts must match exactly.
    if (!setting || !NetworkSettingsProtocol::isValidValue(setting->kind, answer))
        return answer == given;
    switch (setting->kind) {
    case ValueKind::Ipv4Address: {
        // given is not checked here, hence the length tests. The parts are compared as numbers, so
        // 010 equals 10.
        const QStringList a = answer.split(u'.'), b = given.split(u'.');
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (i >= b.size() || a[i].toInt() != b[i].toInt())
                return false;
        }
        return a.size() == b.size();
    }
    case ValueKind::Port:
        // "02051" and "2051" are the same port.
        return answer.toInt() == given.toInt();
    case ValueKind::MacAddress:
        // Only the case of the letters is forgiven; the separators must match.
        return answer.compare(given, Qt::CaseInsensitive) == 0;
    }
    return answer == given;
}

QString settingLabel(const QString &code)
{
    const Setting *setting = NetworkSettingsProtocol::settingWithCode(code);
    if (!setting)
        return QString();
    // Trimmed first, or a blank after the colon would hide it from endsWith.
    QString label = setting->label.trimmed();
    if (label.endsWith(u':'))
        label.chop(1);
    return label;
}

} // namespace BoardCtl
