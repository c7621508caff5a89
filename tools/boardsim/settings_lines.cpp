/*
 * Works out the board's answer to one request line. The first two bytes are the code and the rest
 * is the value; a code the store knows is a setting, and other codes are compared with the
 * protocol's commands. A restart is only flagged in the answer, so the caller can send the reply
 * before acting on it. A line that fits nothing gets a note and no lines.
 */
#include "tools/boardsim/settings_lines.h"

#include "protocol/network_settings_protocol.h"
#include "protocol/wire_text.h"

namespace BoardSim {

namespace {

constexpr qsizetype CodeLength = 2;

QByteArray answerLine(QByteArrayView code, QByteArrayView value)
{
    return code.toByteArray() + value.toByteArray() + "\r\n";
}

// The code must be one the store holds, because the result is dereferenced unchecked.
QByteArray settingLine(const SettingsStore &store, QByteArrayView code)
{
    return answerLine(code, *store.value(code));
}

QByteArray companionOf(const SettingsStore &store, QByteArrayView code)
{
    const QList<QByteArray> codes = settingCodes();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // Wraps from the last setting to the first: with three settings, index 2 gives (2 + 1) % 3
        // = 0. A command's code matches none and gets the first setting's line.
        if (code == codes[i])
            return settingLine(store, codes[(i + 1) % codes.size()]);
    }
    return settingLine(store, codes.front());
}

// Whether the line's code is this command of the protocol's.
bool isCommand(QByteArrayView code, const QString &command)
{
    return code == toWireText(command);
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
        // Read back from the store, so a set is answered with the value now held.
        answer.lines.append(settingLine(store, code));
    } else if (isCommand(code, NetworkSettingsProtocol::FirmwareVersion)) {
        answer.lines.append(answerLine(code, FirmwareVersion));
    } else if (isCommand(code, NetworkSettingsProtocol::BoardModel)) {
        answer.lines.append(answerLine(code, BoardModel));
    } else if (isCommand(code, NetworkSettingsProtocol::FactoryReset)) {
        store.restoreDefaults();
        answer.lines.append(answerLine(code, "OK"));
    } else if (isCommand(code, NetworkSettingsProtocol::Restart)) {
        answer.lines.append(answerLine(code, "OK"));
        answer.restart = true;
    } else {
        return ignored(QStringLiteral("no such command"));
    }
    return answer;
}

} // namespace BoardSim
