/*
 * Keeps a board's row in compact form and turns a row into ordered steps. A BoardPlan holds small
 * fixed fields and flags, with the name, host, settings and parameters packed into one byte buffer
 * it owns; row() unpacks them all, while name() and tcp() read only as far as they need. Packer
 * and Unpacker must agree item by item, and those two readers also rely on the name and host
 * coming first. The step builders put writes before checks and records, and legs() divides the
 * steps between the serial and Ethernet sides.
 */
#include "tools/boardctl/plan/board_plan.h"

#include "protocol/board_protocol.h"
#include "protocol/network_settings_protocol.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <utility>

namespace BoardCtl {

namespace {

// What each item of a packed row is: a tag byte, then its numbers as variable-length integers
// and its texts as a length and their UTF-8 bytes.
enum class Tag : char
{
    Name = 1,
    Host,
    Setting,        // code, value
    Parameter,      // address, value
    SettingCheck,   // code, value
    ParameterCheck, // address, value
    RecordCode,     // code
    RecordAddress,  // address
};

class Packer
{
public:
    void tag(Tag tag) { bytes_ += char(tag); }
    // Writes seven bits a byte, lowest first, with the high bit set on each byte but the last. 300
    // becomes 0xAC 0x02: its low seven bits are 0x2C, marked with 0x80, and 2 remains. Zero still
    // takes one byte, which is why the loop tests at its end.
    void number(quint64 value)
    {
        do {
            const char low = char(value & 0x7F);
            value >>= 7;
            bytes_ += value ? char(low | 0x80) : low;
        } while (value);
    }
    void text(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // The length counts UTF-8 bytes, not characters, which lets skipText() jump over a text
        // without decoding it.
        number(quint64(utf8.size()));
        bytes_ += utf8;
    }
    // Parameter values are item indexes, never negative; a negative one is kept all the same.
    void signedNumber(int value)
    {
        // The sign sits in the lowest bit, so small numbers of either sign stay short: 5 is stored
        // as 10 and -3 as 7. Widening to 64 bits first keeps the smallest int from overflowing
        // when it is negated and shifted.
        number(quint64(value < 0 ? (-qint64(value) << 1) | 1 : qint64(value) << 1));
    }
    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Walks over bytes that Packer wrote without owning them, so the buffer must outlive it. Nothing
// but the tag tells what follows: after each tag the caller must read or skip exactly what was
// packed under it, in the same order.
class Unpacker
{
public:
    Unpacker(const char *bytes, quint32 size) : at_(bytes), end_(bytes + size) {}
    bool atEnd() const { return at_ >= end_; }
    // Must be called only while atEnd() is false.
    Tag tag() { return Tag(*at_++); }
    quint64 number()
    {
        quint64 value = 0;
        for (int shift = 0; at_ < end_; shift += 7) {
            const auto byte = uchar(*at_++);
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        return value;
    }
    int signedNumber()
    {
        const quint64 value = number();
        // Undoes Packer's form: 7 has its lowest bit set and 7 >> 1 is 3, which gives -3.
        return value & 1 ? int(-qint64(value >> 1)) : int(value >> 1);
    }
    QString text()
    {
        const auto size = qsizetype(number());
        const QString text = QString::fromUtf8(at_, size);
        at_ += size;
        return text;
    }
    // The length is read before the addition, since C++17 evaluates the right side of an
    // assignment first; at_ then already stands at the text's first byte.
    void skipText() { at_ += qsizetype(number()); }

private:
    const char *at_;
    const char *end_;
};

QString placeText(int place, bool json)
{
    return (json ? QStringLiteral("board ") : QStringLiteral("line ")) + QString::number(place);
}

} // namespace

// --- The row as built ---------------------------------------------------------------------------

QString BoardRow::where() const
{
    return placeText(place, json);
}

QList<SerialStep> BoardRow::serialSteps() const
{
    QList<SerialStep> steps;
    for (const SettingValue &setting : settings)
        steps << SerialStep{SerialStep::Kind::Set, setting.code, setting.value};
    // These checks follow all the sets rather than each its own, so they would also show a setting
    // that a later set changed.
    if (verifySet) {
        for (const SettingValue &setting : settings)
            steps << SerialStep{SerialStep::Kind::Check, setting.code, setting.value};
    }
    for (const SettingValue &check : settingChecks)
        steps << SerialStep{SerialStep::Kind::Check, check.code, check.value};
    for (const QString &code : recordCodes)
        steps << SerialStep{SerialStep::Kind::Record, code, {}};
    return steps;
}

QList<TcpStep> BoardRow::tcpSteps() const
{
    QList<ParameterValue> writes = parameters;
    // A write of the acknowledge parameter goes first and the others keep their order: 1=5, 53=1,
    // 2=7 becomes 53=1, 1=5, 2=7. TcpTask learns the acknowledge state from reading that write
    // back, so it need not ask before the rest.
    std::stable_partition(writes.begin(), writes.end(), [](const ParameterValue &value) {
        return value.address == BoardProtocol::AcknowledgeAddress;
    });
    QList<TcpStep> steps;
    for (const ParameterValue &value : writes)
        steps << TcpStep{TcpStep::Kind::Write, value.address, value.value, {}};
    if (verifySet) {
        for (const ParameterValue &value : writes)
            steps << TcpStep{TcpStep::Kind::Check, value.address, value.value, {}};
    }
    for (const ParameterValue &check : parameterChecks)
        steps << TcpStep{TcpStep::Kind::Check, check.address, check.value, {}};
    for (int address : recordAddresses)
        steps << TcpStep{TcpStep::Kind::Record, address, 0, {}};
    return steps;
}

// Without a restart there are up to two legs, serial then Ethernet. With one there are up to four:
// the writes of both sides, then the checks of both, so that the checks come after the restart. A
// side the row does not give gets no leg; a given side gets its legs even when they hold no steps.
QList<BoardLeg> BoardRow::legs() const
{
    QList<BoardLeg> legs;
    const QList<SerialStep> serial = serialSteps();
    const QList<TcpStep> tcp = tcpSteps();
    if (!restart) {
        if (comNumber)
            legs.append({true, serial, {}});
        if (this->tcp)
            legs.append({false, {}, tcp});
        return legs;
    }
    const auto serialWrite = [](const SerialStep &step) {
        return step.kind == SerialStep::Kind::Set;
    };
    const auto tcpWrite = [](const TcpStep &step) { return step.kind == TcpStep::Kind::Write; };
    BoardLeg serialWrites{true, {}, {}}, serialChecks{true, {}, {}};
    // Whatever is not a set, records included, goes to the leg after the restart.
    for (const SerialStep &step : serial)
        (serialWrite(step) ? serialWrites : serialChecks).serialSteps << step;
    BoardLeg tcpWrites{false, {}, {}}, tcpChecks{false, {}, {}};
    for (const TcpStep &step : tcp)
        (tcpWrite(step) ? tcpWrites : tcpChecks).tcpSteps << step;
    // The restart ends the last of the write legs, so the writes of both sides come before it, and
    // it is asked for once: over Ethernet when the row has that side, else over serial. TcpTask
    // takes the wait from the step's value.
    if (this->tcp)
        tcpWrites.tcpSteps << TcpStep{TcpStep::Kind::Restart, 0, PlanRestartWaitMs, {}};
    else
        serialWrites.serialSteps << SerialStep{
            SerialStep::Kind::Restart, NetworkSettingsProtocol::Restart, {}, PlanRestartWaitMs};
    if (comNumber)
        legs << serialWrites;
    if (this->tcp)
        legs << tcpWrites;
    if (comNumber)
        legs << serialChecks;
    if (this->tcp)
        legs << tcpChecks;
    return legs;
}

// --- The row as kept ----------------------------------------------------------------------------

BoardPlan::BoardPlan(const BoardRow &row)
    : place_(quint32(qMax(row.place, 0))), com_(quint16(row.comNumber.value_or(0))),
      port_(row.tcp ? quint16(row.tcp->port) : 0)
{
    flags_ = (row.nameGiven ? NameGiven : 0) | (row.verifySet ? VerifySet : 0) |
             (row.json ? Json : 0) | (row.tcp ? HasTcp : 0) | (row.restart ? Restart : 0) |
             (row.macFromBlock ? MacFromBlock : 0);
    Packer packer;
    if (!row.name.isEmpty()) {
        packer.tag(Tag::Name);
        packer.text(row.name);
    }
    // The host directly follows the name and is packed even when empty. name() looks only at the
    // first item, and tcp() skips whatever precedes the host as a text, so nothing else may be
    // packed ahead of these two.
    if (row.tcp) {
        packer.tag(Tag::Host);
        packer.text(row.tcp->host);
    }
    const auto settings = [&](Tag tag, const QList<SettingValue> &values) {
        for (const SettingValue &value : values) {
            packer.tag(tag);
            packer.text(value.code);
            packer.text(value.value);
        }
    };
    const auto parameters = [&](Tag tag, const QList<ParameterValue> &values) {
        for (const ParameterValue &value : values) {
            packer.tag(tag);
            packer.number(quint64(value.address));
            packer.signedNumber(value.value);
        }
    };
    settings(Tag::Setting, row.settings);
    parameters(Tag::Parameter, row.parameters);
    settings(Tag::SettingCheck, row.settingChecks);
    parameters(Tag::ParameterCheck, row.parameterChecks);
    for (const QString &code : row.recordCodes) {
        packer.tag(Tag::RecordCode);
        packer.text(code);
    }
    for (int address : row.recordAddresses) {
        packer.tag(Tag::RecordAddress);
        packer.number(quint64(address));
    }
    size_ = quint32(packer.bytes().size());
    if (size_ > 0) {
        bytes_ = new char[size_];
        std::memcpy(bytes_, packer.bytes().constData(), size_);
    }
}

// Each plan needs a buffer of its own, because the destructor deletes it; a shared pointer value
// would be freed twice.
BoardPlan::BoardPlan(const BoardPlan &other)
    : size_(other.size_), place_(other.place_), com_(other.com_), port_(other.port_),
      flags_(other.flags_)
{
    if (size_ > 0) {
        bytes_ = new char[size_];
        std::memcpy(bytes_, other.bytes_, size_);
    }
}

// The source is left with no buffer and size 0, so its destructor frees nothing. Its other fields
// stay as they were, the flags among them.
BoardPlan::BoardPlan(BoardPlan &&other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)),
      place_(other.place_), com_(other.com_), port_(other.port_), flags_(other.flags_)
{
}

// Serves copy and move assignment alike. The argument is a finished plan before the body runs, and
// the swap hands it the old buffer, which is freed when the argument is destroyed.
BoardPlan &BoardPlan::operator=(BoardPlan other) noexcept
{
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    place_ = other.place_;
    com_ = other.com_;
    port_ = other.port_;
    flags_ = other.flags_;
    return *this;
}

BoardPlan::~BoardPlan()
{
    delete[] bytes_;
}

BoardRow BoardPlan::row() const
{
    BoardRow row;
    row.place = int(place_);
    row.json = flags_ & Json;
    row.nameGiven = nameGiven();
    row.verifySet = verifySet();
    row.restart = restarts();
    row.macFromBlock = macFromBlock();
    row.comNumber = comNumber();
    // Made before the items are read, since the Host item writes into row.tcp. The constructor
    // sets HasTcp and packs a host under the same condition, so the two go together.
    if (flags_ & HasTcp)
        row.tcp = TcpTarget{QString(), port_};
    Unpacker items(bytes_, size_);
    while (!items.atEnd()) {
        switch (items.tag()) {
        case Tag::Name:
            row.name = items.text();
            break;
        case Tag::Host:
            row.tcp->host = items.text();
            break;
        case Tag::Setting: {
            const QString code = items.text();
            row.settings << SettingValue{code, items.text()};
            break;
        }
        case Tag::SettingCheck: {
            const QString code = items.text();
            row.settingChecks << SettingValue{code, items.text()};
            break;
        }
        case Tag::Parameter: {
            const int address = int(items.number());
            row.parameters << ParameterValue{address, items.signedNumber()};
            break;
        }
        case Tag::ParameterCheck: {
            const int address = int(items.number());
            row.parameterChecks << ParameterValue{address, items.signedNumber()};
            break;
        }
        case Tag::RecordCode:
            row.recordCodes << items.text();
            break;
        case Tag::RecordAddress:
            row.recordAddresses << int(items.number());
            break;
        }
    }
    return row;
}

QString BoardPlan::where() const
{
    return placeText(int(place_), flags_ & Json);
}

QString BoardPlan::name() const
{
    Unpacker items(bytes_, size_);
    if (!items.atEnd() && items.tag() == Tag::Name)
        return items.text();
    return QString();
}

std::optional<int> BoardPlan::comNumber() const
{
    // 0 stands for no COM port, which is also how the constructor stores a missing number.
    return com_ ? std::optional<int>(com_) : std::nullopt;
}

std::optional<TcpTarget> BoardPlan::tcp() const
{
    if (!(flags_ & HasTcp))
        return std::nullopt;
    Unpacker items(bytes_, size_);
    while (!items.atEnd()) {
        const Tag tag = items.tag();
        if (tag == Tag::Host)
            return TcpTarget{items.text(), port_};
        items.skipText(); // only the name comes before the host
    }
    // Reached when the flag is set but there is no host item to find, as in a plan whose buffer
    // has been moved out.
    return TcpTarget{QString(), port_};
}

void BoardPlan::rename(const QString &name)
{
    // A name of another length would shift every byte after it, so the row is unpacked, changed
    // and packed afresh. The new plan is complete before it replaces this one. The nameGiven flag
    // keeps its old value.
    BoardRow renamed = row();
    renamed.name = name;
    *this = BoardPlan(renamed);
}

} // namespace BoardCtl
