// Where the settings window puts each row of the settings table and each board command: the
// object names of the controls, their bounds in pixels at 96 dpi within the settings panel, and
// their places in that panel's tab order.
//
// Everything follows from a setting's or a command's place in its protocol table. The rows the
// board's documentation draws keep their own bounds and tab places (they are not evenly spaced);
// rows added after them go on below the last one, named and tabbed on past the documented names.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringView>

#include <span>

namespace SettingsLayout {

struct Placed
{
    QByteArray name;
    QRect bounds;
    int tab = -1; // the place in the panel's tab order; labels have none
};

// One setting: its label, its field and its "Enviar" and "Receber" buttons.
struct SettingRow
{
    QString code;
    Placed label;
    Placed field;
    Placed setButton;
    Placed queryButton;
};

// One of the wide buttons of the board commands that carry no value. They stand one under the
// other below the last setting, across the panel.
struct CommandButton
{
    QString code;
    Placed button;
};

inline constexpr int CommandButtonLeft = 7;
inline constexpr int CommandButtonWidth = 331;
inline constexpr int CommandButtonHeight = 25;
// Between the lowest control of the settings and the first command button.
inline constexpr int CommandButtonsGap = 6;
// Below the last command button, to the edge of the settings panel.
inline constexpr int SettingsPanelMargin = 7;

// The place of the command button at that position, under settings that end at settingsBottom.
QRect commandButtonBounds(int position, int settingsBottom);
// The lowest pixel row the settings' controls take, plus one.
int settingsBottom();
// The height of the settings panel that holds every setting and command button.
int settingsPanelHeight();

// One row per setting of NetworkSettingsProtocol::settings(), in its order.
std::span<const SettingRow> settingRows();
const SettingRow *settingRow(QStringView code);

// One button per command of NetworkSettingsProtocol::commands(), in its order.
std::span<const CommandButton> commandButtons();
const CommandButton *commandButton(QStringView code);

} // namespace SettingsLayout
