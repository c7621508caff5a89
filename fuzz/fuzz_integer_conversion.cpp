// Fuzz target: the integer conversion of port texts and reply fields.
//
// Besides not crashing, every answer is held against a second, deliberately plain reading of the
// same rules (blanks, one sign, decimal within range or hex behind "$", "x" or "0x" within 32
// bits, nothing else), and the failure must carry the whole text in its message.
#include "fuzz_check.h"

#include "failure.h"
#include "integer_conversion.h"

#include <optional>
#include <string>

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDecimal(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<std::int32_t> hexValue(const std::string &digits, bool negative)
{
    const std::size_t first = digits.find_first_not_of('0');
    const std::string significant =
        first == std::string::npos ? std::string() : digits.substr(first);
    if (significant.size() > 8)
        return std::nullopt;
    const auto magnitude =
        std::uint32_t(significant.empty() ? 0 : std::stoull(significant, nullptr, 16));
    return std::int32_t(negative ? 0u - magnitude : magnitude);
}

std::optional<std::int32_t> decimalValue(const std::string &digits, bool negative)
{
    const std::size_t first = digits.find_first_not_of('0');
    const std::string significant =
        first == std::string::npos ? std::string() : digits.substr(first);
    if (significant.size() > 10)
        return std::nullopt;
    const long long magnitude = significant.empty() ? 0 : std::stoll(significant);
    const long long value = negative ? -magnitude : magnitude;
    if (value < -2147483648LL || value > 2147483647LL)
        return std::nullopt;
    return std::int32_t(value);
}

std::optional<std::int32_t> expected(const QString &text)
{
    std::string s;
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        s.push_back(char(c.unicode()));
    }
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-')
        negative = s[i++] == '-';
    std::string rest = s.substr(i);
    std::size_t prefix = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X'))
        prefix = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        prefix = 2;
    const std::string digits = rest.substr(prefix);
    if (digits.empty())
        return std::nullopt;
    for (char c : digits) {
        if (!(prefix ? isHex(c) : isDecimal(c)))
            return std::nullopt;
    }
    return prefix ? hexValue(digits, negative) : decimalValue(digits, negative);
}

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
    FUZZ_CHECK(value == expected(text));
    checkStrToInt(text, value);
    if (value)
        checkRoundTrips(*value);
    return 0;
}
