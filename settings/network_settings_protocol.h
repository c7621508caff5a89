// The board's network settings protocol: two-letter command codes out, two-letter reply codes in.
//
// A request is the code, for a set command followed directly by the value, then CR LF. A reply is
// recognised by looking its first two characters up in one 24-character table of twelve codes;
// because the lookup is a plain substring search, a code that straddles two table entries
// selects the entry whose second letter it begins with.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace NetworkSettingsProtocol {

inline const QString LocalIp = QStringLiteral("LI");
inline const QString LocalPort = QStringLiteral("LP");
inline const QString SubnetMask = QStringLiteral("SM");
inline const QString Gateway = QStringLiteral("GW");
inline const QString DnsServer = QStringLiteral("DS");
inline const QString MacAddress = QStringLiteral("MC");
inline const QString FirmwareVersion = QStringLiteral("VR");
inline const QString BoardModel = QStringLiteral("MN");
inline const QString FactoryReset = QStringLiteral("FR");
inline const QString Restart = QStringLiteral("RT");

inline const QString ReplyCodeTable = QStringLiteral("MCVRMNIMOPLISMGWDSLPRPRH");
inline const QString LineEnd = QStringLiteral("\r\n");

// The command text of a set: the code and the value, with nothing between them.
QString setCommand(const QString &code, const QString &value);

// The reply index of a line: (p + 1) div 2 for the first position p (from 1) of its first two
// characters in the reply code table; 0 when the line is shorter than a code or they do not occur.
int replyIndex(QStringView line);

// Which settings field (1 to 6, as in MaskEdit1 to MaskEdit6) a reply index fills; 0 for none.
int fieldForReplyIndex(int index);

// The value a reply carries: everything after its code, without the CR that ends the line.
QString replyValue(QStringView line);

struct FieldUpdate
{
    int field; // 1 to 6
    QString value;
    bool operator==(const FieldUpdate &) const = default;
};

// What a received line does to the settings fields, if anything.
std::optional<FieldUpdate> fieldUpdateFor(QStringView line);

} // namespace NetworkSettingsProtocol
