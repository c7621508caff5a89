/*
 * Keeps one board's network settings in a map from wire code to wire text. The protocol's settings
 * table decides which codes exist; restoreDefaults fills the map from it, both at construction and
 * on a later reset, and set only replaces values already there.
 */
#include "tools/boardsim/settings_store.h"

#include "protocol/network_settings_protocol.h"
#include "protocol/wire_text.h"

namespace BoardSim {

QList<QByteArray> settingCodes()
{
    QList<QByteArray> codes;
    for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings())
        codes.append(toWireText(setting.code));
    return codes;
}

namespace {

// "40:D8:55:10:40:00" with n added to the number its last two bytes make.
QByteArray macOfBoard(const QString &table, int n)
{
    const QStringList bytes = table.split(u':');
    if (bytes.size() != 6 || n == 0)
        return toWireText(table);
    // Joins the fifth and sixth bytes into one number so that a carry moves between them: 40:FF
    // plus 1 is 0x4100, written 41:00. A sum past 0xFFFF wraps within these two bytes and leaves
    // the first four alone.
    const int last = ((bytes[4].toInt(nullptr, 16) << 8) | bytes[5].toInt(nullptr, 16)) + n;
    return toWireText(QStringLiteral("%1:%2:%3")
                          .arg(QStringList(bytes.mid(0, 4)).join(u':'))
                          .arg((last >> 8) & 0xFF, 2, 16, QChar(u'0'))
                          .arg(last & 0xFF, 2, 16, QChar(u'0'))
                          .toUpper());
}

} // namespace

SettingsStore::SettingsStore(int boardNumber) : boardNumber_(boardNumber)
{
    restoreDefaults();
}

std::optional<QByteArray> SettingsStore::value(QByteArrayView code) const
{
    const auto found = values_.find(code.toByteArray());
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

// Never adds an entry, so a mistyped code cannot grow the map.
bool SettingsStore::set(QByteArrayView code, const QByteArray &value)
{
    const auto found = values_.find(code.toByteArray());
    if (found == values_.end())
        return false;
    found->second = value;
    return true;
}

// The board number outlives the reset, so a fleet board gets its own MAC address back, not the
// table's.
void SettingsStore::restoreDefaults()
{
    values_.clear();
    for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings())
        values_[toWireText(setting.code)] = setting.code == NetworkSettingsProtocol::MacAddress
                                                ? macOfBoard(setting.defaultText, boardNumber_)
                                                : toWireText(setting.defaultText);
}

} // namespace BoardSim
