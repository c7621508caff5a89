// A second, deliberately plain reading of the integer conversion's rules (blanks, one sign,
// decimal within range or hex behind "$", "x" or "0x" within 32 bits, nothing else), written
// apart from the conversion itself so the fuzz targets can hold the program's answers against it.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace NaiveInteger {

inline bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool isDecimal(char c)
{
    return c >= '0' && c <= '9';
}

// Expects digits already checked as hex, since std::stoull throws on text it cannot read. Leading
// zeros are dropped before the length test, so "$000000001" is 1, while nine significant digits
// exceed 32 bits and give nothing.
inline std::optional<std::int32_t> hexValue(const std::string &digits, bool negative)
{
    const std::size_t first = digits.find_first_not_of('0');
    const std::string significant =
        first == std::string::npos ? std::string() : digits.substr(first);
    if (significant.size() > 8)
        return std::nullopt;
    const auto magnitude =
        std::uint32_t(significant.empty() ? 0 : std::stoull(significant, nullptr, 16));
    // The sign is applied by unsigned wraparound: "$FFFFFFFF" and "-$1" both give -1.
    return std::int32_t(negative ? 0u - magnitude : magnitude);
}

inline std::optional<std::int32_t> decimalValue(const std::string &digits, bool negative)
{
    const std::size_t first = digits.find_first_not_of('0');
    const std::string significant =
        first == std::string::npos ? std::string() : digits.substr(first);
    // Ten digits are enough for 2147483648, and the cut keeps std::stoll from throwing on a longer
    // number.
    if (significant.size() > 10)
        return std::nullopt;
    const long long magnitude = significant.empty() ? 0 : std::stoll(significant);
    // Negated in 64 bits before the range test, so "-2147483648" passes and "2147483648" does not.
    const long long value = negative ? -magnitude : magnitude;
    if (value < -2147483648LL || value > 2147483647LL)
        return std::nullopt;
    return std::int32_t(value);
}

inline std::optional<std::int32_t> value(const QString &text)
{
    std::string s;
    for (QChar c : text) {
        // Must come before the narrowing to char, which would turn U+0131 into the digit "1".
        if (c.unicode() > 0x7F)
            return std::nullopt;
        s.push_back(char(c.unicode()));
    }
    // Only leading blanks are skipped; a later one fails the digit check below.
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
    // A sign or prefix with nothing behind it, such as "-" or "0x", is no number.
    if (digits.empty())
        return std::nullopt;
    for (char c : digits) {
        if (!(prefix ? isHex(c) : isDecimal(c)))
            return std::nullopt;
    }
    return prefix ? hexValue(digits, negative) : decimalValue(digits, negative);
}

} // namespace NaiveInteger
