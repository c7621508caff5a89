#include "settings_store.h"

namespace BoardSim {

QList<SettingDefinition> settingDefinitions()
{
    return {
        {"LI", "192.168.0.200"}, {"LP", "2051"},    {"SM", "255.255.255.0"},
        {"GW", "0.0.0.0"},       {"DS", "0.0.0.0"}, {"MC", "40:D8:55:10:40:00"},
    };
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
    if (found == values_.end())
        return false;
    found->second = value;
    return true;
}

void SettingsStore::restoreDefaults()
{
    values_.clear();
    for (const SettingDefinition &definition : settingDefinitions())
        values_[QByteArray(definition.code)] = QByteArray(definition.defaultValue);
}

} // namespace BoardSim
