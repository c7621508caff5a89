#include "log/log_display.h"

#include <QChar>
#include <QList>

#include <algorithm>

namespace LogDisplay {

namespace {

bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The ASCII names of the control characters, as a technician knows them from any code table.
constexpr const char16_t *ControlNames[] = {
    u"NUL", u"SOH", u"STX", u"ETX", u"EOT", u"ENQ", u"ACK", u"BEL", u"BS",  u"HT",  u"LF",
    u"VT",  u"FF",  u"CR",  u"SO",  u"SI",  u"DLE", u"DC1", u"DC2", u"DC3", u"DC4", u"NAK",
    u"SYN", u"ETB", u"CAN", u"EM",  u"SUB", u"ESC", u"FS",  u"GS",  u"RS",  u"US",
};

// "<U+0081>", the longest name as shown.
constexpr qsizetype ControlNameLongest = 8;

bool isShownByName(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c <= 0x9F);
}

void appendName(QString &out, char16_t c)
{
    out.append(u'<');
    if (c < 0x20)
        out.append(QStringView(ControlNames[c]));
    else if (c == 0x7F)
        out.append(u"DEL");
    else // the C1 controls, which no code table names alike
        out.append(QStringLiteral("U+%1").arg(int(c), 4, 16, QChar(u'0')).toUpper());
    out.append(u'>');
}

void appendSymbols(QString &out, QStringView text)
{
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The document takes these two for frame boundaries, which a plain text log has none of.
        const bool frameMarker = c == 0xFDD0 || c == 0xFDD1;
        if (!isShownByName(c) && !frameMarker)
            continue;
        out.append(text.sliced(plainFrom, i - plainFrom));
        if (frameMarker)
            out.append(QChar(QChar::ReplacementCharacter));
        else
            appendName(out, c);
        plainFrom = i + 1;
    }
    out.append(text.sliced(plainFrom));
}

// One line of the entry, in pieces of at most MaxBlockLength as shown. Only the entry's first
// piece starts at the left edge; an empty line stands empty, as it cannot pass for anything.
qsizetype appendLine(Shown &shown, QStringView line, bool continuesEntry)
{
    const QString symbols = line.isEmpty() ? QString() : [&] {
        QString s;
        s.reserve(line.size());
        appendSymbols(s, line);
        return s;
    }();
    qsizetype blocks = 0;
    qsizetype done = 0;
    do {
        const bool indented = done > 0 || (continuesEntry && !symbols.isEmpty());
        const qsizetype room = MaxBlockLength - (indented ? ContinuationIndent.size() : 0);
        qsizetype length = std::min(room, symbols.size() - done);
        if (done + length < symbols.size()) {
            // A piece never ends between the two halves of a surrogate pair, nor within a name.
            const qsizetype cut = done + length;
            const qsizetype open = symbols.lastIndexOf(u'<', cut - 1);
            const qsizetype close =
                open > done && cut - open < ControlNameLongest ? symbols.indexOf(u'>', open) : -1;
            if (close >= cut && close - open < ControlNameLongest)
                length = open - done;
            else if (symbols[cut - 1].isHighSurrogate())
                --length;
        }
        if (shown.blocks++ > 0)
            shown.text.append(u'\n');
        if (indented)
            shown.text.append(ContinuationIndent);
        shown.text.append(QStringView(symbols).sliced(done, length));
        done += length;
        ++blocks;
    } while (done < symbols.size());
    return blocks;
}

} // namespace

QList<QStringView> linesOf(QStringView entry)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (;;) {
        const auto lineEnd = std::find_if(entry.begin() + start, entry.end(),
                                          [](QChar c) { return isLineEnd(c.unicode()); });
        const qsizetype end = lineEnd - entry.begin();
        lines.append(entry.sliced(start, end - start));
        if (end == entry.size())
            return lines;
        const bool crLf = entry[end] == u'\r' && end + 1 < entry.size() && entry[end + 1] == u'\n';
        start = end + (crLf ? 2 : 1);
    }
}

qsizetype appendEntry(Shown &shown, QStringView entry)
{
    qsizetype blocks = 0;
    bool first = true;
    for (QStringView line : linesOf(entry)) {
        blocks += appendLine(shown, line, !first);
        first = false;
    }
    return blocks;
}

QString visibleSymbols(QStringView text)
{
    QString shown;
    appendSymbols(shown, text);
    return shown;
}

} // namespace LogDisplay
