/*
 * Decides a plan's encoding from its bytes in one pass and returns it as UTF-8. scan steps through
 * the body with sequenceAt and notes the first invalid byte and whether a multi-byte sequence
 * occurs; decodePlan chooses from these two facts and the mark.
 */
#include "tools/boardctl/plan/plan_encoding.h"

#include "protocol/wire_text.h"

namespace BoardCtl {

namespace {

struct Utf8Scan
{
    qsizetype firstInvalid = -1; // offset of the first byte that is not UTF-8
    bool multiByte = false;      // a valid sequence of two bytes or more was seen
};

// The length of the valid UTF-8 sequence at the offset, 0 when there is none.
int sequenceAt(QByteArrayView bytes, qsizetype at)
{
    // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
    // of the text is invalid.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrower ranges refuse overlong forms (E0 80 80 would be a three-byte zero) and,
        // after F4, values above U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

Utf8Scan scan(QByteArrayView bytes)
{
    Utf8Scan result;
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = sequenceAt(bytes, at);
        if (length == 0) {
            if (result.firstInvalid < 0)
                result.firstInvalid = at;
            // Both facts are now known, and the rest of the text cannot change the outcome.
            if (result.multiByte)
                return result;
            // One byte only, since a valid sequence may start at the next.
            ++at;
            continue;
        }
        if (length > 1) {
            result.multiByte = true;
            if (result.firstInvalid >= 0)
                return result;
        }
        at += length;
    }
    return result;
}

} // namespace

std::optional<PlanText> decodePlan(const QByteArray &content, QString *error)
{
    const bool marked = content.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = QByteArrayView(content).sliced(marked ? 3 : 0);
    const Utf8Scan found = scan(body);
    if (found.firstInvalid < 0)
        return PlanText{content, PlanEncoding::Utf8};
    // ASCII reads the same in both encodings, so only a longer sequence counts as a sign of UTF-8.
    // A lone F6 among ASCII goes on to Windows-1252; with a C3 A9 elsewhere the plan is refused.
    if (marked || found.multiByte) {
        const qsizetype line = body.first(found.firstInvalid).count('\n') + 1;
        *error = QStringLiteral("line %1: the byte 0x%2 is not UTF-8, and the plan is not "
                                "Windows-1252 either (it %3); save it as UTF-8")
                     .arg(line)
                     .arg(uchar(body[found.firstInvalid]), 2, 16, QChar(u'0'))
                     .arg(marked ? QStringLiteral("starts with the UTF-8 mark")
                                 : QStringLiteral("holds UTF-8 elsewhere"));
        return std::nullopt;
    }
    return PlanText{fromWireText(body).toUtf8(), PlanEncoding::Windows1252};
}

} // namespace BoardCtl
