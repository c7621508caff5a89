/*
 * Checks parameter words against the protocol's table and turns them into addresses and values.
 * Addresses are looked up by knownParameter, or taken from the table for "all", so the lists
 * handed back hold none the table lacks. The list parsers stop at the first bad word, drop what
 * they had gathered and leave the reason in error.
 */
#include "tools/boardctl/steps/parameter_arguments.h"

#include "tools/boardctl/cli/plain_text.h"
#include <QRegularExpression>

#include <algorithm>

namespace BoardCtl {

namespace {

std::optional<int> decimal(const QString &text)
{
    // Nine digits at most fit a 32-bit int. A minus is let through here, so callers must refuse
    // negative values themselves.
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,9}\\z"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

const BoardProtocol::Parameter *knownParameter(const QString &text, QString *error)
{
    const auto address = decimal(text);
    const BoardProtocol::Parameter *parameter =
        address ? BoardProtocol::parameterAt(*address) : nullptr;
    if (!parameter)
        *error = QStringLiteral("\"%1\" is not a parameter address; the board has %2.")
                     .arg(text, addressList());
    return parameter;
}

QString itemsList(const BoardProtocol::Parameter &parameter)
{
    QStringList items;
    // The index shown is the number to type as the value: items A and B are listed as 0 "A", 1
    // "B".
    for (qsizetype i = 0; i < parameter.items.size(); ++i)
        items << QStringLiteral("%1 \"%2\"").arg(i).arg(parameter.items[i]);
    return items.join(QStringLiteral(", "));
}

} // namespace

QList<int> allAddresses()
{
    QList<int> addresses;
    for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters())
        addresses << parameter.address;
    // The table's own order is not relied on.
    std::sort(addresses.begin(), addresses.end());
    return addresses;
}

QString addressList()
{
    QStringList addresses;
    for (int address : allAddresses())
        addresses << QString::number(address);
    return addresses.join(QStringLiteral(", "));
}

std::optional<QList<int>> parseParameterAddresses(const QStringList &words, QString *error)
{
    QList<int> addresses;
    for (const QString &word : words) {
        // Matched in lower case only, and its addresses go in where the word stands. Duplicates
        // stay: an address also named alone is listed twice.
        if (word == QStringLiteral("all")) {
            addresses += allAddresses();
            continue;
        }
        const BoardProtocol::Parameter *parameter = knownParameter(word, error);
        if (!parameter)
            return std::nullopt;
        addresses << parameter->address;
    }
    return addresses;
}

std::optional<ParameterValue> parseParameterValue(const QString &word, QString *error)
{
    // Split at the first sign: "53=1" gives address 53 and value 1. "53=" goes on with an empty
    // value, which decimal refuses below.
    const qsizetype equals = word.indexOf(u'=');
    if (equals < 0) {
        *error = QStringLiteral("\"%1\" is not ADDRESS=VALUE.").arg(word);
        return std::nullopt;
    }
    const BoardProtocol::Parameter *parameter = knownParameter(word.left(equals), error);
    if (!parameter)
        return std::nullopt;
    const QString valueText = word.mid(equals + 1);
    const auto value = decimal(valueText);
    // A value is an item index: with three items, 0 to 2 pass and 3 does not.
    if (!value || *value < 0 || *value >= parameter->items.size()) {
        *error = filled(u"\"%1\" is out of range for parameter %2, which takes %3.",
                        {valueText, QString::number(parameter->address), itemsList(*parameter)});
        return std::nullopt;
    }
    return ParameterValue{parameter->address, *value};
}

std::optional<QList<ParameterValue>> parseParameterValues(const QStringList &words, QString *error)
{
    QList<ParameterValue> values;
    for (const QString &word : words) {
        const auto value = parseParameterValue(word, error);
        if (!value)
            return std::nullopt;
        values << *value;
    }
    return values;
}

QString itemText(int address, int value)
{
    const BoardProtocol::Parameter *parameter = BoardProtocol::parameterAt(address);
    // Both ends are checked before indexing, since a value here need not have come through
    // parseParameterValue.
    if (!parameter || value < 0 || value >= parameter->items.size())
        return QString();
    return parameter->items[value];
}

QString parameterCaption(int address)
{
    const BoardProtocol::Parameter *parameter = BoardProtocol::parameterAt(address);
    return parameter ? parameter->caption.trimmed() : QString();
}

} // namespace BoardCtl
