#include "reply_lines.h"

#include "failure.h"
#include "wire_text.h"

namespace BoardCtl {

QStringList ReplyLines::take(QByteArrayView bytes)
{
    QStringList lines;
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!pending_.isEmpty() && !overlong_)
                lines << fromWireText(pending_);
            pending_.clear();
            overlong_ = false;
        } else if (overlong_) {
            continue;
        } else if (pending_.size() < MaxLine) {
            pending_.append(c);
        } else {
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

QString quoted(const QString &line)
{
    constexpr qsizetype MaxShown = 60;
    QString shown;
    for (QChar c : line.left(MaxShown)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            shown += c;
    }
    if (line.size() > MaxShown)
        shown += QStringLiteral("...");
    return u'"' + shown + u'"';
}

} // namespace BoardCtl
