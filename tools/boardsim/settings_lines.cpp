#include "settings_lines.h"

namespace BoardSim {

namespace {

constexpr qsizetype CodeLength = 2;

QByteArray answerLine(QByteArrayView code, QByteArrayView value)
{
    return code.toByteArray() + value.toByteArray() + "\r\n";
}

QByteArray settingLine(const SettingsStore &store, QByteArrayView code)
{
    return answerLine(code, *store.value(code));
}

QByteArray companionOf(const SettingsStore &store, QByteArrayView code)
{
    const QList<SettingDefinition> definitions = settingDefinitions();
    for (qsizetype i = 0; i < definitions.size(); ++i) {
        if (code == QByteArrayView(definitions[i].code))
            return settingLine(store, definitions[(i + 1) % definitions.size()].code);
    }
    return settingLine(store, definitions.front().code);
}

SettingsAnswer ignored(const QString &note)
{
    SettingsAnswer answer;
    answer.note = note;
    return answer;
}

} // namespace

SettingsAnswer answerSettingsLine(SettingsStore &store, QByteArrayView line)
{
    if (line.size() < CodeLength)
        return ignored(QStringLiteral("no command code"));
    const QByteArrayView code = line.first(CodeLength);
    const QByteArrayView value = line.sliced(CodeLength);
    SettingsAnswer answer;
    answer.companion = companionOf(store, code);
    if (store.value(code)) {
        // A code with nothing after it is a query; the same code with a value sets it.
        if (!value.isEmpty())
            store.set(code, value.toByteArray());
        answer.lines.append(settingLine(store, code));
    } else if (code == "VR") {
        answer.lines.append(answerLine(code, FirmwareVersion));
    } else if (code == "MN") {
        answer.lines.append(answerLine(code, BoardModel));
    } else if (code == "FR") {
        store.restoreDefaults();
        answer.lines.append(answerLine(code, "OK"));
    } else if (code == "RT") {
        answer.lines.append(answerLine(code, "OK"));
        answer.restart = true;
    } else {
        return ignored(QStringLiteral("no such command"));
    }
    return answer;
}

} // namespace BoardSim
