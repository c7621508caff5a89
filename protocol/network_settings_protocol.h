// The board's network settings protocol: two-letter command codes out, two-letter reply codes in.
//
// A request is the code, for a set command followed directly by the value, then CR LF. A reply is
// recognised by looking its first two characters up in one 24-character table of twelve codes;
// because the lookup is a plain substring search, a code that straddles two table entries
// selects the entry whose second letter it begins with.
//
// The settings table is the one place a setting is described: the settings window builds its
// fields, buttons, their names and places, and the reply dispatch from it, and the board simulator
// keeps its values by it. A new setting is one row here (and its reply code in the reply table,
// which is the board's).
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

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

// What a setting's value must look like; the window takes any text, a script's values are checked.
enum class ValueKind
{
    Ipv4Address,
    Port,
    MacAddress
};

// A setting the board keeps: sent with a value to set it, alone to query it; its reply fills
// its field.
struct Setting
{
    QString code;
    QString label;       // the field's label, as the window shows it
    QString defaultText; // the field's text at start, which is also the board's factory value
    ValueKind kind;
    // Set only after a deliberate unlock: a wrong value cuts the board off its network for good.
    bool guarded = false;
};

// A request without a value whose reply fills no field.
struct Command
{
    QString code;
    QString caption; // its button's caption
};

// In the window's order, top to bottom.
std::span<const Setting> settings();
const Setting *settingWithCode(QStringView code);
// The setting's field: its place in the table, 1 for the top one.
int fieldOf(const Setting &setting);

// The firmware version, board model, factory reset and restart, in the window's order.
std::span<const Command> commands();

// The command text of a set: the code and the value, with nothing between them.
QString setCommand(const QString &code, const QString &value);

// A received line (the text before its LF) as the reply handler takes it: up to and including its
// first CR, or the whole line when it holds none.
QString replyLine(QStringView received);

// The reply index of a line: (p + 1) div 2 for the first position p (from 1) of its first two
// characters in the reply code table; 0 when the line is shorter than a code or they do not occur.
int replyIndex(QStringView line);

// Which settings field (fieldOf() of a setting) a reply index fills; 0 for none.
int fieldForReplyIndex(int index);

// The value a reply carries: everything after its code, without the CR that ends the line.
QString replyValue(QStringView line);

struct FieldUpdate
{
    int field; // fieldOf() the setting it fills
    QString value;
    bool operator==(const FieldUpdate &) const = default;
};

// What a received line does to the settings fields, if anything.
std::optional<FieldUpdate> fieldUpdateFor(QStringView line);

// Whether a value is of its setting's kind: a dotted IPv4 address, a port 0 to 65535, six hex
// pairs separated by ":".
bool isValidValue(ValueKind kind, QStringView value);

} // namespace NetworkSettingsProtocol
