/*
 * Turns text into a signed 32-bit integer in one pass, without exceptions until the last step.
 * tryStrToInt strips blanks and the sign, picks the base by prefix and hands the bare digits to
 * parseHex or parseDecimal, which give no value on an empty, foreign or oversized number. strToInt
 * wraps it and turns that missing value into a Failure.
 */
#include "protocol/integer_conversion.h"

#include "protocol/failure.h"

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isDecimalDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

std::optional<std::int32_t> parseHex(QStringView digits, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (QChar c : digits) {
        const int d = hexDigitValue(c);
        // Checked before the shift: above 0x0FFFFFFF the top four bits are in use and another
        // digit would push them out. Leading zeros cost nothing.
        if (d < 0 || value > 0x0FFFFFFFu)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    // Unsigned negation wraps instead of overflowing: "-$1" becomes 0xFFFFFFFF, returned as -1.
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parseDecimal(QStringView digits, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    // Accumulate the magnitude in 64 bits; the limit allows exactly -2147483648.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (QChar c : digits) {
        if (!isDecimalDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        // Testing after every digit keeps the magnitude far below the 64-bit limit, however long
        // the text is.
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

std::optional<std::int32_t> tryStrToInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Blanks are skipped only before the sign, so "- 5" fails.
    const QStringView rest = text.mid(i);
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        return parseHex(rest.mid(1), negative);
    if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X'))
        return parseHex(rest.mid(2), negative);
    return parseDecimal(rest, negative);
}

std::int32_t strToInt(const QString &text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw Failure(FailureText::invalidInteger(text), FailureKind::InvalidInteger);
}
