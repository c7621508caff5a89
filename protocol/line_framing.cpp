/*
 * Measures how much of the input is complete and cuts decoded text into reply lines.
 */
#include "line_framing.h"

namespace LineFraming {

qsizetype completeLength(QByteArrayView pending)
{
    // Without an LF, lastIndexOf() gives -1, so the sum is 0.
    return pending.lastIndexOf('\n') + 1;
}

QStringList replyLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
        const QStringView line = text.sliced(start, end - start);
        const qsizetype cr = line.indexOf(u'\r');
        lines.append((cr < 0 ? line : line.first(cr + 1)).toString());
        start = end + 1;
    }
    return lines;
}

} // namespace LineFraming
