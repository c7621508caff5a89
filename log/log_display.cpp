#include "log/log_display.h"

#include <QChar>

#include <algorithm>

namespace LogDisplay {

namespace {

bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

char16_t visibleSymbol(char16_t c)
{
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
        return char16_t(0x2400 + c); // the Control Pictures block
    if (c == 0x7F)
        return 0x2421;
    // The document takes these two for frame boundaries, which a plain text log has none of.
    if (c == 0xFDD0 || c == 0xFDD1)
        return QChar::ReplacementCharacter;
    return c;
}

void appendSymbols(QString &out, QStringView text)
{
    const qsizetype start = out.size();
    out.append(text);
    for (QChar *c = out.data() + start, *end = out.data() + out.size(); c != end; ++c)
        *c = QChar(visibleSymbol(c->unicode()));
}

// One line of the entry, in pieces of at most MaxBlockLength. Only the entry's first piece starts
// at the left edge; an empty line stands empty, as it cannot pass for anything.
qsizetype appendLine(Shown &shown, QStringView line, bool continuesEntry)
{
    qsizetype blocks = 0;
    qsizetype done = 0;
    do {
        const bool indented = done > 0 || (continuesEntry && !line.isEmpty());
        const qsizetype room = MaxBlockLength - (indented ? ContinuationIndent.size() : 0);
        qsizetype length = std::min(room, line.size() - done);
        // A piece never ends between the two halves of a surrogate pair.
        if (done + length < line.size() && line[done + length - 1].isHighSurrogate())
            --length;
        if (shown.blocks++ > 0)
            shown.text.append(u'\n');
        if (indented)
            shown.text.append(ContinuationIndent);
        appendSymbols(shown.text, line.sliced(done, length));
        done += length;
        ++blocks;
    } while (done < line.size());
    return blocks;
}

} // namespace

qsizetype appendEntry(Shown &shown, QStringView entry)
{
    qsizetype blocks = 0;
    qsizetype start = 0;
    for (;;) {
        const auto lineEnd = std::find_if(entry.begin() + start, entry.end(),
                                          [](QChar c) { return isLineEnd(c.unicode()); });
        const qsizetype end = lineEnd - entry.begin();
        blocks += appendLine(shown, entry.sliced(start, end - start), start > 0);
        if (end == entry.size())
            return blocks;
        const bool crLf = entry[end] == u'\r' && end + 1 < entry.size() && entry[end + 1] == u'\n';
        start = end + (crLf ? 2 : 1);
    }
}

QString visibleSymbols(QStringView text)
{
    QString shown;
    appendSymbols(shown, text);
    return shown;
}

} // namespace LogDisplay
