// Fuzz target: what the console does with one block received from the board.
//
// The console reads the block's leading fields as a parameter reply, finds the parameter by its
// address and selects the item the value makes in that parameter's radio group. Every outcome is
// held against a second, naive reading written here from the protocol's rules alone: the block
// split at every ";", a field with no ";" after it read as empty, the fields converted in their
// order (type, then address, then value) by the plain integer reading, the first one that does
// not convert named in the failure, a type other than 2 ending the reading before the address,
// and the value clamped into the group's items (-1 for none).
//
// Built with VBT_FUZZ_MUTANT_FIELD_ORDER, the reader under test is a broken copy that converts
// the fields in the wrong order; the fuzzer must catch it (scripts/check-reliability checks that
// it does).
#include "fuzz/fuzz_check.h"

#include "fuzz/naive_integer.h"
#include "protocol/board_protocol.h"
#include "protocol/failure.h"
#include "protocol/integer_conversion.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

enum class Outcome
{
    Selection,      // a reply for a parameter the console has: its group shows this item
    UnknownAddress, // a reply, but no parameter has the address: nothing changes
    NotAReply,      // a type other than 2: nothing changes
    Failed          // a field does not convert: the failure report shows this text
};

struct Effect
{
    Outcome outcome;
    int address = 0;
    int selection = 0;
    QString failure = {};
    bool operator==(const Effect &) const = default;
};

#ifdef VBT_FUZZ_MUTANT_FIELD_ORDER
// The deliberately broken reader: all three fields taken first and converted value first.
std::optional<BoardProtocol::ParameterReply> readReplyUnderTest(const QString &block)
{
    QString rest = block;
    QString fields[3];
    for (QString &field : fields) {
        const qsizetype end = rest.indexOf(u';');
        field = end < 0 ? QString() : rest.left(end);
        rest = end < 0 ? QString() : rest.mid(end + 1);
    }
    const int value = strToInt(fields[2]);
    const int address = strToInt(fields[1]);
    if (strToInt(fields[0]) != 2)
        return std::nullopt;
    return BoardProtocol::ParameterReply{address, value};
}
#else
std::optional<BoardProtocol::ParameterReply> readReplyUnderTest(const QString &block)
{
    return BoardProtocol::readReply(block);
}
#endif

// The console's reply handler, step by step as it runs them for a received block.
Effect consoleEffect(const QString &block)
{
    try {
        const auto reply = readReplyUnderTest(block);
        if (!reply)
            return {Outcome::NotAReply};
        const BoardProtocol::Parameter *parameter = BoardProtocol::parameterAt(reply->address);
        if (!parameter)
            return {Outcome::UnknownAddress, reply->address};
        return {Outcome::Selection, reply->address,
                BoardProtocol::selectionFor(reply->value, int(parameter->items.size()))};
    } catch (const Failure &failure) {
        return {Outcome::Failed, 0, 0, failure.text()};
    }
}

// --- The naive reading ---------------------------------------------------------------------------

QString fieldAt(const QStringList &parts, qsizetype index)
{
    // A part is a field only when a ";" follows it; past the last ";" every field is empty.
    return index + 1 < parts.size() ? parts[index] : QString();
}

Effect failedOn(const QString &field)
{
    return {Outcome::Failed, 0, 0,
            u'\'' + field + QStringLiteral("' is not a valid integer value")};
}

int itemsOf(int address)
{
    for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters()) {
        if (parameter.address == address)
            return int(parameter.items.size());
    }
    return 0;
}

Effect expectedEffect(const QString &block)
{
    const QStringList parts = block.split(u';');
    const auto type = NaiveInteger::value(fieldAt(parts, 0));
    if (!type)
        return failedOn(fieldAt(parts, 0));
    if (*type != 2)
        return {Outcome::NotAReply};
    const auto address = NaiveInteger::value(fieldAt(parts, 1));
    if (!address)
        return failedOn(fieldAt(parts, 1));
    const auto value = NaiveInteger::value(fieldAt(parts, 2));
    if (!value)
        return failedOn(fieldAt(parts, 2));
    const int items = itemsOf(*address);
    if (items == 0)
        return {Outcome::UnknownAddress, *address};
    return {Outcome::Selection, *address, std::clamp(*value, -1, items - 1)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The block as the console's data event gives it: wire text, or any UTF-16 a test could make.
    const QString block = FuzzInput::text(data, size);
    const Effect effect = consoleEffect(block);
    const Effect expected = expectedEffect(block);
    FUZZ_CHECK(effect.outcome == expected.outcome);
    FUZZ_CHECK(effect.failure == expected.failure);
    FUZZ_CHECK(effect.address == expected.address);
    FUZZ_CHECK(effect.selection == expected.selection);
    return 0;
}
