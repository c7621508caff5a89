// The board's network settings as a script names them: the two-letter code in any case ("li",
// "LP"), alone to query it, with "=VALUE" to set it. Values are checked by the setting's kind
// before anything is sent: an IP field takes an IPv4 address, the port 0 to 65535, the MAC six
// hex pairs.
#pragma once

#include "protocol/network_settings_protocol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace BoardCtl {

struct SettingValue
{
    QString code; // upper case, as it goes on the line
    QString value;
    bool operator==(const SettingValue &) const = default;
};

// "all" stands for every setting, in the window's order.
std::optional<QStringList> parseSettingCodes(const QStringList &words, QString *error);

std::optional<SettingValue> parseSettingValue(const QString &word, QString *error);
std::optional<QList<SettingValue>> parseSettingValues(const QStringList &words, QString *error);

// Whether the value is one the setting may take; the reason names both when it is not.
bool checkSettingValue(const NetworkSettingsProtocol::Setting &setting, const QString &value,
                       QString *error);

// Whether the board's answer is the value that was given: addresses and ports by their numbers,
// a MAC address in either case; firmware version and model texts exactly.
bool sameSettingValue(const QString &code, const QString &answer, const QString &given);

// The setting's label without its trailing colon and blanks.
QString settingLabel(const QString &code);
// Every code, lower case, in the window's order, as a list and as the error messages list them.
QStringList allCodes();
QString codeList();

} // namespace BoardCtl
