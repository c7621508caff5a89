#include "tools/boardctl/links/reply_lines.h"

#include "protocol/integer_conversion.h"
#include "protocol/wire_text.h"

namespace BoardCtl {

QStringList ReplyLines::take(QByteArrayView bytes)
{
    QStringList lines;
    while (!bytes.isEmpty()) {
        qsizetype end = 0;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView piece = bytes.first(end);
        const bool ended = end < bytes.size();
        if (!overlong_ && pending_.size() + piece.size() > MaxLine) {
            pending_.clear();
            overlong_ = true;
        }
        if (overlong_) {
            // Thrown away up to its end.
        } else if (ended && pending_.isEmpty()) {
            // The usual case: a whole line in one read, taken without a copy.
            if (!piece.isEmpty())
                lines << fromWireText(piece);
        } else {
            pending_.append(piece);
            if (ended) {
                if (!pending_.isEmpty())
                    lines << fromWireText(pending_);
                pending_.resize(0);
            }
        }
        if (!ended)
            break;
        overlong_ = false;
        bytes = bytes.sliced(end + 1);
    }
    return lines;
}

std::optional<BoardProtocol::ParameterReply> parameterReplyIn(const QString &line)
{
    // The board's regular form ends its value with ";" and sends nothing after it, so a line
    // that holds two replies is not one. Its three fields convert as the window reads them.
    if (!line.endsWith(u';') || line.count(u';') != 3)
        return std::nullopt;
    const QStringList fields = line.split(u';');
    const auto type = tryStrToInt(fields[0]);
    const auto address = tryStrToInt(fields[1]);
    const auto value = tryStrToInt(fields[2]);
    if (type != 2 || !address || !value)
        return std::nullopt;
    return BoardProtocol::ParameterReply{*address, *value};
}

QString spelledOut(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QChar(u'0'));
        else
            shown += c;
    }
    return shown;
}

QString quoted(const QString &line)
{
    constexpr qsizetype MaxShown = 60;
    QString shown = spelledOut(line.left(MaxShown));
    if (line.size() > MaxShown)
        shown += QStringLiteral("...");
    return u'"' + shown + u'"';
}

} // namespace BoardCtl
