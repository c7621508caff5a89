#include "settings/settings_layout.h"

#include "protocol/network_settings_protocol.h"

#include <algorithm>

namespace SettingsLayout {

namespace {

namespace Protocol = NetworkSettingsProtocol;

template <typename Entry> const Entry *withCode(std::span<const Entry> entries, QStringView code)
{
    for (const Entry &entry : entries) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::span<const SettingRow> settingRows()
{
    static const SettingRow rows[] = {
        {Protocol::LocalIp,
         {"Label3", {8, 56, 89, 13}},
         {"MaskEdit1", {8, 72, 189, 21}, 0},
         {"Button4", {223, 70, 55, 25}, 5},
         {"Button5", {283, 70, 55, 25}, 6}},
        {Protocol::LocalPort,
         {"Label4", {8, 96, 79, 13}},
         {"MaskEdit2", {8, 112, 189, 21}, 2},
         {"Button6", {222, 110, 56, 25}, 13},
         {"Button7", {283, 110, 55, 25}, 14}},
        {Protocol::SubnetMask,
         {"Label5", {8, 136, 102, 13}},
         {"MaskEdit3", {8, 152, 189, 21}, 3},
         {"Button8", {223, 150, 55, 25}, 7},
         {"Button9", {284, 150, 55, 25}, 8}},
        {Protocol::Gateway,
         {"Label6", {8, 176, 50, 13}},
         {"MaskEdit4", {8, 192, 189, 21}, 4},
         {"Button10", {223, 190, 55, 25}, 9},
         {"Button11", {284, 190, 55, 25}, 10}},
        {Protocol::DnsServer,
         {"Label7", {8, 216, 24, 13}},
         {"MaskEdit5", {8, 232, 189, 21}, 1},
         {"Button12", {222, 230, 55, 25}, 11},
         {"Button13", {283, 230, 55, 25}, 12}},
        {Protocol::MacAddress,
         {"Label8", {8, 256, 68, 13}},
         {"MaskEdit6", {8, 274, 189, 21}, 16},
         {"Button14", {223, 270, 55, 25}, 17},
         {"Button15", {284, 270, 55, 25}, 18}},
    };
    return rows;
}

const SettingRow *settingRow(QStringView code)
{
    return withCode(settingRows(), code);
}

std::span<const CommandButton> commandButtons()
{
    static const CommandButton buttons[] = {
        {Protocol::FirmwareVersion, "Button16", 19},
        {Protocol::BoardModel, "Button17", 20},
        {Protocol::FactoryReset, "Button18", 23},
        {Protocol::Restart, "Button19", 24},
    };
    return buttons;
}

QRect commandButtonBounds(int position, int settingsBottom)
{
    return QRect(CommandButtonLeft,
                 settingsBottom + CommandButtonsGap + position * CommandButtonHeight,
                 CommandButtonWidth, CommandButtonHeight);
}

int settingsBottom()
{
    int bottom = 0;
    for (const SettingRow &row : settingRows()) {
        for (const Placed *placed : {&row.label, &row.field, &row.setButton, &row.queryButton})
            bottom = std::max(bottom, placed->bounds.y() + placed->bounds.height());
    }
    return bottom;
}

int settingsPanelHeight()
{
    const qsizetype count = qsizetype(commandButtons().size());
    const QRect last = commandButtonBounds(int(count) - 1, settingsBottom());
    return last.y() + last.height() + SettingsPanelMargin;
}

const CommandButton *commandButton(QStringView code)
{
    return withCode(commandButtons(), code);
}

} // namespace SettingsLayout
