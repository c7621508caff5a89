// The board's parameters as a script names them: "ADDRESS" to read one, "ADDRESS=VALUE" to give
// it a value, both checked against the protocol's parameter table before anything is sent.
#pragma once

#include "protocol/board_protocol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace BoardCtl {

struct ParameterValue
{
    int address;
    int value;
    bool operator==(const ParameterValue &) const = default;
};

// A logical address of the table; "all" stands for every parameter, by ascending address.
// The reason names the address when it is not one of the table's.
std::optional<QList<int>> parseParameterAddresses(const QStringList &words, QString *error);

// "ADDRESS=VALUE", the value a decimal item index of that parameter.
std::optional<ParameterValue> parseParameterValue(const QString &word, QString *error);
std::optional<QList<ParameterValue>> parseParameterValues(const QStringList &words, QString *error);

// The item a value selects, or an empty text when the parameter has no such item.
QString itemText(int address, int value);
// The parameter's caption without the blanks the radio group frames it with.
QString parameterCaption(int address);
// Every address of the table, ascending, as a list and as the error messages list them.
QList<int> allAddresses();
QString addressList();

} // namespace BoardCtl
