#include "network_settings_protocol.h"

namespace NetworkSettingsProtocol {

QString setCommand(const QString &code, const QString &value)
{
    return code + value;
}

int replyIndex(QStringView line)
{
    // A single letter is no code. It can only come as a line without CR, and looked up on its own
    // it would match the table's letters one by one ("M" would empty the MAC address field).
    if (line.size() < 2)
        return 0;
    const QStringView code = line.first(2);
    const qsizetype position = ReplyCodeTable.indexOf(code, 0, Qt::CaseSensitive) + 1;
    return int((position + 1) / 2);
}

int fieldForReplyIndex(int index)
{
    switch (index) {
    case 1:
        return 6; // MC, MAC address
    case 6:
        return 1; // LI, local IP address
    case 7:
        return 3; // SM, subnet mask
    case 8:
        return 4; // GW, gateway
    case 9:
        return 5; // DS, DNS server
    case 10:
        return 2; // LP, local TCP port
    default:
        return 0;
    }
}

QString replyValue(QStringView line)
{
    QStringView value = line.size() > 2 ? line.sliced(2) : QStringView();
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

} // namespace NetworkSettingsProtocol
