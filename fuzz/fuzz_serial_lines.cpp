// Fuzz target: the serial receive path, from the bytes the device delivers to the reply lines the
// settings window handles.
//
// The line assembler is driven the way the serial link drives it: bytes arrive at the device in
// pieces; on each arrival the link appends no more than the assembler's room, the rest waiting in
// the device; at a line event it takes everything the device holds and then the lines. Every line
// taken is held against a plain byte-by-byte reference of the framing written here, and against
// the reference's cut at the first CR as the window takes it, and each knows whether it is the
// rest of a line cut at the bound.
//
// Input: the first byte chooses the line bound (its high bit: the device's 4096 bytes; otherwise
// 1 to 64, so that short inputs reach the bound too). Then a sequence of operations: a count n
// from 1 to 255 followed by n bytes that arrive at the device, or 0 for a line event.
#include "fuzz/fuzz_check.h"

#include "protocol/line_assembler.h"
#include "protocol/network_settings_protocol.h"
#include "protocol/wire_text.h"

#include <QList>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The framing as plainly as it can be said: one byte at a time; an LF ends the line, and so does
// the byte that makes it `bound` long, after which the next line is the rest of a cut one.
struct ReferenceFraming
{
    explicit ReferenceFraming(std::size_t bound) : bound(bound) {}

    void take(char byte)
    {
        if (byte == '\n') {
            end(false);
            return;
        }
        current.push_back(byte);
        if (current.size() == bound)
            end(true);
    }

    void end(bool cut)
    {
        lines.push_back(current);
        rests.push_back(currentIsRest);
        current.clear();
        currentIsRest = cut;
    }

    std::size_t bound;
    std::vector<std::string> lines;
    std::vector<bool> rests;
    std::string current;
    bool currentIsRest = false;
};

std::string upToFirstCr(const std::string &line)
{
    const std::size_t cr = line.find('\r');
    return cr == std::string::npos ? line : line.substr(0, cr + 1);
}

QString asText(const std::string &bytes)
{
    return fromWireText(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

// The link and the device it reads, as far as the receive path goes.
class LinkInput
{
public:
    explicit LinkInput(qsizetype bound) : assembler_(bound), reference_(std::size_t(bound)) {}

    void arrive(const std::uint8_t *bytes, std::size_t size)
    {
        device_.append(reinterpret_cast<const char *>(bytes), size);
        // A readable event: what the room allows, the rest stays in the device.
        const std::size_t room = std::size_t(assembler_.room());
        enter(std::min(room, device_.size()));
        FUZZ_CHECK(assembler_.heldSize() <= assembler_.holdLimit());
        FUZZ_CHECK(assembler_.isFull() == (assembler_.room() == 0));
    }

    void lineEvent()
    {
        // takeLines(): everything pending, then the lines.
        enter(device_.size());
        QList<bool> rests;
        const QList<QByteArray> lines = assembler_.takeLines(&rests);
        FUZZ_CHECK(!assembler_.hasLines());
        FUZZ_CHECK(rests.size() == lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            FUZZ_CHECK(line.size() <= assembler_.maxLineLength());
            FUZZ_CHECK(!line.contains('\n'));
            FUZZ_CHECK(taken_ < reference_.lines.size());
            // Where the window reads a reply and where only a cut line's rest.
            FUZZ_CHECK(rests.at(i) == reference_.rests[taken_]);
            const std::string &expected = reference_.lines[taken_++];
            FUZZ_CHECK(line == QByteArray(expected.data(), qsizetype(expected.size())));
            // What the window logs and hands to the reply handler.
            FUZZ_CHECK(NetworkSettingsProtocol::replyLine(fromWireText(line)) ==
                       asText(upToFirstCr(expected)));
        }
        // Every line the reference has ended was taken, and only the partial line is held.
        FUZZ_CHECK(taken_ == reference_.lines.size());
        FUZZ_CHECK(std::size_t(assembler_.partialSize()) == reference_.current.size());
        FUZZ_CHECK(assembler_.heldSize() == assembler_.partialSize());
        FUZZ_CHECK(assembler_.partialSize() < assembler_.maxLineLength());
    }

    // The partial line comes out whole once its LF arrives.
    void finish()
    {
        lineEvent();
        const std::uint8_t lf = '\n';
        arrive(&lf, 1);
        lineEvent();
    }

private:
    void enter(std::size_t size)
    {
        const std::string bytes = device_.substr(0, size);
        device_.erase(0, size);
        const qsizetype before = assembler_.heldSize();
        assembler_.append(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        for (const char byte : bytes)
            reference_.take(byte);
        // Nothing is lost on the way in: each byte is held, as a line's or as an LF.
        FUZZ_CHECK(assembler_.heldSize() == before + qsizetype(size));
    }

    LineAssembler assembler_;
    ReferenceFraming reference_;
    std::string device_;
    std::size_t taken_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype bound =
        data[0] & 0x80 ? LineAssembler::DeviceInputSize : qsizetype(data[0] & 0x3F) + 1;
    LinkInput input(bound);
    std::size_t at = 1;
    while (at < size) {
        const std::size_t count = data[at++];
        if (count == 0) {
            input.lineEvent();
            continue;
        }
        const std::size_t piece = std::min(count, size - at);
        input.arrive(data + at, piece);
        at += piece;
    }
    input.finish();
    return 0;
}
