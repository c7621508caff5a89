// The board's own network settings as the simulated board keeps them, by their two-letter codes.
// Which settings there are and the values a board leaves the factory with come from the
// protocol's settings table.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <map>
#include <optional>

namespace BoardSim {

// The settings' codes as they go over the line, in the order the settings window lists them.
QList<QByteArray> settingCodes();

// What the board says it is.
inline constexpr char FirmwareVersion[] = "1.0.7";
inline constexpr char BoardModel[] = "VLM-4RE-ETH";

class SettingsStore
{
public:
    // At the defaults. Board n of a fleet (from 1) left the factory with a MAC address of its
    // own, the table's with n added to its last two bytes, as every real board has its own; a
    // board on its own (0) has the table's.
    explicit SettingsStore(int boardNumber = 0);

    std::optional<QByteArray> value(QByteArrayView code) const;
    // Values are free text: the board keeps whatever it is given. False for an unknown code.
    bool set(QByteArrayView code, const QByteArray &value);
    void restoreDefaults();

private:
    int boardNumber_;
    std::map<QByteArray, QByteArray> values_;
};

} // namespace BoardSim
