// Fuzz target: the lookup of a settings reply line's code, and what the line does to the fields.
//
// The index is held against a plain scan of the code table position by position; a line that
// fills a field gives it exactly the text after the code, less the CR that ends the line.
#include "fuzz/fuzz_check.h"

#include "protocol/network_settings_protocol.h"

namespace {

int scannedIndex(const QString &line)
{
    if (line.size() < 2)
        return 0;
    const QString &table = NetworkSettingsProtocol::ReplyCodeTable;
    for (qsizetype p = 0; p + 1 < table.size(); ++p) {
        if (table[p] == line[0] && table[p + 1] == line[1])
            return int(p / 2 + 1);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    namespace Protocol = NetworkSettingsProtocol;
    const QString line = FuzzInput::text(data, size);
    const int index = Protocol::replyIndex(line);
    FUZZ_CHECK(index >= 0 && index <= 12);
    FUZZ_CHECK(index == scannedIndex(line));

    const auto update = Protocol::fieldUpdateFor(line);
    FUZZ_CHECK(update.has_value() == (Protocol::fieldForReplyIndex(index) != 0));
    if (!update)
        return 0;
    FUZZ_CHECK(update->field >= 1 && update->field <= int(Protocol::settings().size()));
    QString value = line.mid(2);
    if (value.endsWith(u'\r'))
        value.chop(1);
    FUZZ_CHECK(update->value == value);
    return 0;
}
