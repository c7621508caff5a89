/*
 * Cuts received bytes into text lines, with the unfinished tail and the overlong flag carried from
 * one call to the next, and reads a parameter reply out of a single finished line. The remaining
 * functions make a board's text printable for reports and messages.
 */
#include "tools/boardctl/reply_lines.h"

#include "protocol/failure.h"
#include "protocol/wire_text.h"

namespace BoardCtl {

QStringList ReplyLines::take(QByteArrayView bytes)
{
    QStringList lines;
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            // In CR LF the LF finds pending_ already empty, so the pair yields one line.
            if (!pending_.isEmpty() && !overlong_)
                lines << fromWireText(pending_);
            pending_.clear();
            overlong_ = false;
        } else if (overlong_) {
            continue;
        } else if (pending_.size() < MaxLine) {
            pending_.append(c);
        } else {
            // Byte 4097 drops the 4096 held before it, and the rest is skipped until a line end
            // clears the flag.
            pending_.clear();
            overlong_ = true;
        }
    }
    return lines;
}

std::optional<BoardProtocol::ParameterReply> parameterReplyIn(const QString &line)
{
    // The board's regular form ends its value with ";"; the reader takes whatever follows as
    // the next reply's, so a line that holds two replies is not one.
    if (!line.endsWith(u';') || line.count(u';') != 3)
        return std::nullopt;
    try {
        return BoardProtocol::readReply(line);
    } catch (const Failure &) {
        return std::nullopt;
    }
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
    // The cut counts characters as received, so 60 control characters show as 240.
    QString shown = spelledOut(line.left(MaxShown));
    if (line.size() > MaxShown)
        shown += QStringLiteral("...");
    return u'"' + shown + u'"';
}

} // namespace BoardCtl
