// Fuzz target: reading a parameter reply out of one received block.
//
// Whatever the block holds, the reading ends in one of three ways: a reply, "not a parameter
// reply", or a conversion failure naming a field that really stands in the block. A reply's
// fields are the block's first three ";"-ended fields, whatever follows them changes nothing, and
// the selection made from its value is always an item of the group or none.
#include "fuzz_check.h"

#include "board_protocol.h"
#include "failure.h"
#include "integer_conversion.h"

#include <QStringList>

#include <optional>

namespace {

enum class Outcome
{
    Reply,
    NotAReply,
    Failed
};

struct Reading
{
    Outcome outcome;
    BoardProtocol::ParameterReply reply{};
    QString failure;
};

Reading read(const QString &block)
{
    try {
        if (const auto reply = BoardProtocol::readReply(block))
            return {Outcome::Reply, *reply, {}};
        return {Outcome::NotAReply, {}, {}};
    } catch (const Failure &failure) {
        return {Outcome::Failed, {}, failure.text()};
    }
}

// The field a failure names must be one of the block's leading fields, or empty for a field
// that had no ";" to end it.
bool namesLeadingField(const QString &block, const QString &message)
{
    const QStringList fields = block.split(u';');
    for (qsizetype i = 0; i < 3 && i < fields.size(); ++i) {
        const bool ended = i + 1 < fields.size();
        const QString named = ended ? fields[i] : QString();
        if (message == FailureText::invalidInteger(named))
            return true;
    }
    return false;
}

void checkReply(const QString &block, const BoardProtocol::ParameterReply &reply)
{
    const QStringList fields = block.split(u';');
    FUZZ_CHECK(fields.size() >= 4);
    FUZZ_CHECK(tryStrToInt(fields[0]) == 2);
    FUZZ_CHECK(tryStrToInt(fields[1]) == reply.address);
    FUZZ_CHECK(tryStrToInt(fields[2]) == reply.value);
    for (int items : {2, 3}) {
        const int selection = BoardProtocol::selectionFor(reply.value, items);
        FUZZ_CHECK(selection >= -1 && selection < items);
    }
    const BoardProtocol::Parameter *parameter = BoardProtocol::parameterAt(reply.address);
    FUZZ_CHECK(!parameter || parameter->address == reply.address);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Wire text for the block; bytes past a 0xFF, if any, become a tail appended after it.
    const QByteArray input = FuzzInput::bytes(data, size);
    const qsizetype cut = input.indexOf('\xff');
    const QString block = FuzzInput::text(data, cut < 0 ? size : std::size_t(cut));
    const QString tail = cut < 0 ? QString() : QString::fromLatin1(input.mid(cut + 1));

    const Reading first = read(block);
    if (first.outcome == Outcome::Failed) {
        FUZZ_CHECK(namesLeadingField(block, first.failure));
        return 0;
    }
    if (first.outcome == Outcome::Reply)
        checkReply(block, first.reply);
    // Anything after the fields that decided the reading is not looked at.
    const Reading longer = read(block + tail);
    FUZZ_CHECK(longer.outcome == first.outcome);
    FUZZ_CHECK(longer.reply.address == first.reply.address &&
               longer.reply.value == first.reply.value);
    return 0;
}
