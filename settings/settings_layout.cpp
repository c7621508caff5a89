#include "settings/settings_layout.h"

#include "protocol/network_settings_protocol.h"

#include <algorithm>
#include <array>
#include <vector>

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

// A documented row's bounds and tab places: label, field, "Enviar", "Receber".
struct RowPlaces
{
    QRect label;
    QRect field;
    QRect setButton;
    QRect queryButton;
    int fieldTab;
    int setTab;
    int queryTab;
};

constexpr std::array<RowPlaces, 6> DocumentedRows = {{
    {{8, 56, 89, 13}, {8, 72, 189, 21}, {223, 70, 55, 25}, {283, 70, 55, 25}, 0, 5, 6},
    {{8, 96, 79, 13}, {8, 112, 189, 21}, {222, 110, 56, 25}, {283, 110, 55, 25}, 2, 13, 14},
    {{8, 136, 102, 13}, {8, 152, 189, 21}, {223, 150, 55, 25}, {284, 150, 55, 25}, 3, 7, 8},
    {{8, 176, 50, 13}, {8, 192, 189, 21}, {223, 190, 55, 25}, {284, 190, 55, 25}, 4, 9, 10},
    {{8, 216, 24, 13}, {8, 232, 189, 21}, {222, 230, 55, 25}, {283, 230, 55, 25}, 1, 11, 12},
    {{8, 256, 68, 13}, {8, 274, 189, 21}, {223, 270, 55, 25}, {284, 270, 55, 25}, 16, 17, 18},
}};
constexpr std::array<int, 4> DocumentedCommandTabs = {19, 20, 23, 24};
constexpr int DocumentedCommands = int(DocumentedCommandTabs.size());

// The documented names: Label3 to Label8, MaskEdit1 to MaskEdit6, Button4 to Button15 in pairs,
// Button16 to Button19 for the commands. Button20 is the log's; names past it are free.
constexpr int FirstLabel = 3;
constexpr int FirstRowButton = 4;
constexpr int FirstCommandButton = 16;
constexpr int FirstFreeButton = 21;
// The highest tab place the documented controls take in the settings panel.
constexpr int LastDocumentedTab = 24;
// How far below the one before it a row added after the documented ones stands.
constexpr int RowPitch = 40;

QByteArray numbered(const char *stem, int number)
{
    return stem + QByteArray::number(number);
}

RowPlaces placesOf(int position)
{
    const int documented = int(DocumentedRows.size());
    if (position < documented)
        return DocumentedRows[std::size_t(position)];
    const int past = position - documented + 1;
    const RowPlaces &last = DocumentedRows.back();
    const int down = past * RowPitch;
    const int tab = LastDocumentedTab + 3 * (past - 1) + 1;
    return {last.label.translated(0, down),
            last.field.translated(0, down),
            last.setButton.translated(0, down),
            last.queryButton.translated(0, down),
            tab,
            tab + 1,
            tab + 2};
}

// The first of a row's two button numbers; added rows take theirs after every documented button
// and after the commands added beyond the documented ones would (those count on from there too).
int rowButtonNumber(int position)
{
    const int documented = int(DocumentedRows.size());
    if (position < documented)
        return FirstRowButton + 2 * position;
    return FirstFreeButton + 2 * (position - documented);
}

SettingRow rowFor(const Protocol::Setting &setting, int position)
{
    const RowPlaces at = placesOf(position);
    const int button = rowButtonNumber(position);
    return {setting.code,
            {numbered("Label", FirstLabel + position), at.label},
            {numbered("MaskEdit", position + 1), at.field, at.fieldTab},
            {numbered("Button", button), at.setButton, at.setTab},
            {numbered("Button", button + 1), at.queryButton, at.queryTab}};
}

int addedRows()
{
    return std::max(0, int(Protocol::settings().size()) - int(DocumentedRows.size()));
}

CommandButton buttonFor(const Protocol::Command &command, int position)
{
    if (position < DocumentedCommands)
        return {command.code,
                {numbered("Button", FirstCommandButton + position), QRect(),
                 DocumentedCommandTabs[std::size_t(position)]}};
    // After the buttons of the added rows, and after every tab place the rows take.
    const int past = position - DocumentedCommands;
    return {command.code,
            {numbered("Button", FirstFreeButton + 2 * addedRows() + past), QRect(),
             LastDocumentedTab + 3 * addedRows() + 1 + past}};
}

} // namespace

std::span<const SettingRow> settingRows()
{
    static const std::vector<SettingRow> rows = [] {
        std::vector<SettingRow> built;
        for (const Protocol::Setting &setting : Protocol::settings())
            built.push_back(rowFor(setting, int(built.size())));
        return built;
    }();
    return rows;
}

const SettingRow *settingRow(QStringView code)
{
    return withCode(settingRows(), code);
}

std::span<const CommandButton> commandButtons()
{
    static const std::vector<CommandButton> buttons = [] {
        std::vector<CommandButton> built;
        const int bottom = settingsBottom();
        for (const Protocol::Command &command : Protocol::commands()) {
            const int position = int(built.size());
            CommandButton button = buttonFor(command, position);
            button.button.bounds = commandButtonBounds(position, bottom);
            built.push_back(button);
        }
        return built;
    }();
    return buttons;
}

const CommandButton *commandButton(QStringView code)
{
    return withCode(commandButtons(), code);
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

} // namespace SettingsLayout
