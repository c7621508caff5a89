// Fuzz target: wire text in both directions.
//
// Bytes -> text -> bytes is the identity, one character per byte. Text -> bytes gives one byte
// per character (a pair of surrogates counts as one), and each byte reads back as the character
// it came from, or it is "?" for a character the code page cannot hold.
#include "fuzz/fuzz_check.h"

#include "protocol/wire_text.h"

namespace {

void checkBytesRoundTrip(const QByteArray &bytes)
{
    const QString text = fromWireText(bytes);
    FUZZ_CHECK(text.size() == bytes.size());
    FUZZ_CHECK(toWireText(text) == bytes);
}

void checkTextToBytes(const QString &text)
{
    const QByteArray bytes = toWireText(text);
    const QString back = fromWireText(bytes);
    qsizetype b = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++b) {
        FUZZ_CHECK(b < bytes.size());
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            FUZZ_CHECK(bytes[b] == '?');
            ++i;
            continue;
        }
        FUZZ_CHECK(back[b] == text[i] || bytes[b] == '?');
    }
    FUZZ_CHECK(b == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    checkBytesRoundTrip(FuzzInput::bytes(data, size));
    checkTextToBytes(FuzzInput::utf16(data, size));
    return 0;
}
