/*
 * Converts between Windows-1252 bytes and UTF-16 text, with one table serving both directions:
 * decoding indexes it by byte, encoding searches it for the character.
 */
#include "protocol/wire_text.h"

#include <array>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> HighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

char encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // 0x20AC sits at entry 0 and becomes byte 0x80; 0x0081 at entry 1 goes back to 0x81 the same
    // way.
    for (std::size_t i = 0; i < HighControlRange.size(); ++i) {
        if (HighControlRange[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString fromWireText(QByteArrayView bytes)
{
    // Left uninitialised because the loop below writes each character, one per byte.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        *out++ =
            QChar(byte >= 0x80 && byte < 0xA0 ? HighControlRange[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QByteArray toWireText(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the Basic Multilingual Plane is one character, so one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // After a skipped pair c is still the high surrogate, which encodeChar() does not find and
        // turns into "?".
        bytes.append(encodeChar(c.unicode()));
    }
    return bytes;
}
