/*
 * Holds the tables of settings and commands and turns reply lines into updates of numbered
 * settings fields. fieldUpdateFor() chains the steps: replyIndex() finds the code in the reply
 * table, fieldForReplyIndex() takes that index back to a code and looks it up among the settings,
 * and replyValue() strips the code and the CR. The tables do not change once built, so results
 * depend on the arguments alone.
 */
#include "protocol/network_settings_protocol.h"

#include <QRegularExpression>

namespace NetworkSettingsProtocol {

namespace {

std::span<const Setting> settingTable()
{
    // Field numbers come from the order of these rows, so moving a row renumbers the fields. The
    // array is static because spans and pointers into it are handed out and must outlive the call.
    static const Setting table[] = {
        {LocalIp, QStringLiteral("Endereço IP Local:"), QStringLiteral("192.168.0.200"),
         ValueKind::Ipv4Address},
        {LocalPort, QStringLiteral("Porta TCP Local:"), QStringLiteral("2051"), ValueKind::Port},
        {SubnetMask, QStringLiteral("Máscara de Sub-rede"), QStringLiteral("255.255.255.0"),
         ValueKind::Ipv4Address},
        {Gateway, QStringLiteral("Gateway: "), QStringLiteral("0.0.0.0"), ValueKind::Ipv4Address},
        {DnsServer, QStringLiteral("DNS:"), QStringLiteral("0.0.0.0"), ValueKind::Ipv4Address},
        {MacAddress, QStringLiteral("MAC Address:"), QStringLiteral("40:D8:55:10:40:00"),
         ValueKind::MacAddress, true},
    };
    return table;
}

std::span<const Command> commandTable()
{
    static const Command table[] = {
        {FirmwareVersion, QStringLiteral("Versão do Firmware")},
        {BoardModel, QStringLiteral("Modelo da Placa")},
        {FactoryReset, QStringLiteral("Retorna parâmetros ao padrão de fábrica")},
        {Restart, QStringLiteral("Reinicializa a placa")},
    };
    return table;
}

constexpr qsizetype CodeLength = 2;

} // namespace

std::span<const Setting> settings()
{
    return settingTable();
}

const Setting *settingWithCode(QStringView code)
{
    for (const Setting &setting : settingTable()) {
        if (setting.code == code)
            return &setting;
    }
    return nullptr;
}

int fieldOf(const Setting &setting)
{
    // Subtracting addresses works only for a reference into the table itself; a copied Setting
    // would give no meaningful number.
    return int(&setting - settingTable().data()) + 1;
}

std::span<const Command> commands()
{
    return commandTable();
}

QString setCommand(const QString &code, const QString &value)
{
    return code + value;
}

QString replyLine(QStringView received)
{
    const qsizetype cr = received.indexOf(u'\r');
    return (cr < 0 ? received : received.first(cr + 1)).toString();
}

int replyIndex(QStringView line)
{
    // A single letter is no code. It can only come as a line without CR, and looked up on its own
    // it would match the table's letters one by one ("M" would empty the MAC address field).
    if (line.size() < CodeLength)
        return 0;
    const QStringView code = line.first(CodeLength);
    // "VR" is found at 2, giving position 3 and index 2; "CV" at 1 gives position 2 and index 1. A
    // miss turns -1 into 0, and the division keeps it 0.
    const qsizetype position = ReplyCodeTable.indexOf(code, 0, Qt::CaseSensitive) + 1;
    return int((position + 1) / 2);
}

int fieldForReplyIndex(int index)
{
    if (index < 1 || index > ReplyCodeTable.size() / CodeLength)
        return 0;
    // Reply codes that belong to no setting, such as VR, find no row here and end as field 0.
    const Setting *setting =
        settingWithCode(QStringView(ReplyCodeTable).sliced((index - 1) * CodeLength, CodeLength));
    return setting ? fieldOf(*setting) : 0;
}

QString replyValue(QStringView line)
{
    QStringView value = line.size() > CodeLength ? line.sliced(CodeLength) : QStringView();
    if (value.endsWith(u'\r'))
        value.chop(1);
    return value.toString();
}

std::optional<FieldUpdate> fieldUpdateFor(QStringView line)
{
    const int field = fieldForReplyIndex(replyIndex(line));
    if (field == 0)
        return std::nullopt;
    return FieldUpdate{field, replyValue(line)};
}

bool isValidValue(ValueKind kind, QStringView value)
{
    switch (kind) {
    case ValueKind::Ipv4Address: {
        // The pattern ends in \z because $ would also accept a newline after the last digit.
        static const QRegularExpression form(
            QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\z"));
        const QRegularExpressionMatch match = form.match(value.toString());
        if (!match.hasMatch())
            return false;
        for (int part = 1; part <= 4; ++part) {
            if (match.capturedView(part).toInt() > 255)
                return false;
        }
        return true;
    }
    case ValueKind::Port: {
        static const QRegularExpression form(QStringLiteral("^[0-9]{1,5}\\z"));
        // At most five digits keep toInt() from overflowing; 65536 passes the pattern and fails
        // the comparison.
        return form.match(value.toString()).hasMatch() && value.toInt() <= 65535;
    }
    case ValueKind::MacAddress: {
        static const QRegularExpression form(
            QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}\\z"));
        return form.match(value.toString()).hasMatch();
    }
    }
    return false;
}

} // namespace NetworkSettingsProtocol
