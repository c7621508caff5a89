/*
 * Shows one step's record either as tab-separated text or as a JSON object. Both forms sort a
 * record by the same tests in the same order: a raw line by its step, then a result without a key,
 * then a numeric key as a parameter's address, and last a setting's or command's code. A change to
 * one chain of tests has to be made in the other too, or the two outputs would disagree about a
 * record.
 */
#include "tools/boardctl/cli/result_text.h"

#include "protocol/network_settings_protocol.h"
#include "tools/boardctl/links/reply_lines.h"
#include "tools/boardctl/steps/parameter_arguments.h"
#include "tools/boardctl/steps/setting_arguments.h"

#include <QRegularExpression>

namespace BoardCtl {

namespace {

bool isParameterKey(const QString &key)
{
    // \z rather than $, which would also match before a final newline.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+\\z"));
    return digits.match(key).hasMatch();
}

// report() in single_board.cpp tests for the same prefix; the two must change together.
bool isRawStep(const StepRecord &record)
{
    return record.step.startsWith(QStringLiteral("send "));
}

// What a setting's or a command's code stands for: the settings' labels and the commands'
// captions come from the protocol's tables.
QString codeMeaning(const QString &key)
{
    const QString code = key.toUpper();
    // Settings are looked up first, so a code found in both tables gets the setting's label.
    if (NetworkSettingsProtocol::settingWithCode(code))
        return settingLabel(code);
    for (const NetworkSettingsProtocol::Command &command : NetworkSettingsProtocol::commands()) {
        if (command.code == code)
            return command.caption;
    }
    return QString();
}

} // namespace

QString recordText(const StepRecord &record)
{
    if (isRawStep(record)) {
        QString lines;
        // An answer with no lines gives an empty text, so nothing is printed for it.
        for (const QString &line : record.value.split(u'\n', Qt::SkipEmptyParts))
            lines += spelledOut(line) + u'\n';
        return lines;
    }
    if (record.key.isEmpty())
        return record.step + QStringLiteral(": ") + spelledOut(record.value) + u'\n';
    if (isParameterKey(record.key)) {
        const int address = record.key.toInt();
        const QString item = itemText(address, record.value.toInt());
        // All four go into one arg() call, so a "%2" inside the value is not filled again.
        return QStringLiteral("%1=%2\t%3\t%4\n")
            .arg(record.key, record.value, item.isEmpty() ? QStringLiteral("(no such item)") : item,
                 parameterCaption(address));
    }
    return QStringLiteral("%1=%2\t%3\n")
        .arg(record.key, spelledOut(record.value), codeMeaning(record.key));
}

QJsonObject recordJson(const StepRecord &record)
{
    QJsonObject object{{QStringLiteral("step"), record.step}};
    if (isRawStep(record)) {
        // Lines go in without spelledOut: the JSON writer does the escaping its format needs.
        QJsonArray lines;
        for (const QString &line : record.value.split(u'\n', Qt::SkipEmptyParts))
            lines.append(line);
        object.insert(QStringLiteral("lines"), lines);
    } else if (record.key.isEmpty()) {
        object.insert(QStringLiteral("result"), record.value);
    } else if (isParameterKey(record.key)) {
        const int address = record.key.toInt();
        object.insert(QStringLiteral("address"), address);
        // As the board sent it, a text like every other value of the report.
        object.insert(QStringLiteral("value"), record.value);
        // Left empty where recordText prints "(no such item)".
        object.insert(QStringLiteral("item"), itemText(address, record.value.toInt()));
        object.insert(QStringLiteral("parameter"), parameterCaption(address));
    } else {
        object.insert(QStringLiteral("code"), record.key);
        object.insert(QStringLiteral("value"), record.value);
        object.insert(QStringLiteral("label"), codeMeaning(record.key));
    }
    if (!record.error.isEmpty())
        object.insert(QStringLiteral("error"), record.error);
    return object;
}

QJsonArray recordsJson(const QList<StepRecord> &records)
{
    QJsonArray array;
    for (const StepRecord &record : records)
        array.append(recordJson(record));
    return array;
}

} // namespace BoardCtl
