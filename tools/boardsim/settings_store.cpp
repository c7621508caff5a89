/*
 * Holds the network settings in a map from wire code to value, filled from the protocol's table at
 * construction and again on every restoreDefaults.
 */
#include "tools/boardsim/settings_store.h"

#include "protocol/network_settings_protocol.h"
#include "protocol/wire_text.h"

namespace BoardSim {

QList<QByteArray> settingCodes()
{
    // Built from the table, not from values_, whose map would give the codes in sorted order.
    QList<QByteArray> codes;
    for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings())
        codes.append(toWireText(setting.code));
    return codes;
}

SettingsStore::SettingsStore()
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

bool SettingsStore::set(QByteArrayView code, const QByteArray &value)
{
    const auto found = values_.find(code.toByteArray());
    // An unknown code is never added, so the map keeps exactly the table's codes.
    if (found == values_.end())
        return false;
    found->second = value;
    return true;
}

void SettingsStore::restoreDefaults()
{
    values_.clear();
    for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings())
        values_[toWireText(setting.code)] = toWireText(setting.defaultText);
}

} // namespace BoardSim
