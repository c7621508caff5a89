// Fuzz target: the integer conversion of port texts and reply fields.
//
// Besides not crashing, every answer is held against a second, deliberately plain reading of the
// same rules (blanks, one sign, decimal within range or hex behind "$", "x" or "0x" within 32
// bits, nothing else), and the failure must carry the whole text in its message.
#include "fuzz/fuzz_check.h"

#include "fuzz/naive_integer.h"
#include "protocol/failure.h"
#include "protocol/integer_conversion.h"

#include <optional>
#include <string>

namespace {

void checkStrToInt(const QString &text, std::optional<std::int32_t> value)
{
    try {
        const std::int32_t converted = strToInt(text);
        FUZZ_CHECK(value && converted == *value);
    } catch (const Failure &failure) {
        FUZZ_CHECK(!value);
        FUZZ_CHECK(failure.text() ==
                   QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
    }
}

void checkRoundTrips(std::int32_t value)
{
    FUZZ_CHECK(tryStrToInt(QString::number(value)) == value);
    FUZZ_CHECK(tryStrToInt(u'$' + QString::number(std::uint32_t(value), 16)) == value);
    FUZZ_CHECK(tryStrToInt(QStringLiteral("  0X") +
                           QString::number(std::uint32_t(value), 16).toUpper()) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = FuzzInput::text(data, size);
    const std::optional<std::int32_t> value = tryStrToInt(text);
    FUZZ_CHECK(value == NaiveInteger::value(text));
    checkStrToInt(text, value);
    if (value)
        checkRoundTrips(*value);
    return 0;
}
