// How the traffic log shows one entry: line by line, each line one block of the log's document.
//
// Plain characters stand as they are; a control character is shown by its name in angle
// brackets ("<ESC>", "<NUL>", "<DEL>"; a C1 control by its code, "<U+009D>"), in letters every font
// has and that tell each one apart (the Unicode control pictures draw as one and the same empty
// box in the fonts a desktop has by default), and that never reach a terminal as a control. CR LF,
// LF, CR and the Unicode line and paragraph separators end a line. No block is longer than
// MaxBlockLength: laying out one block costs more than its length (a line without spaces is
// searched for a break point again on every wrapped line), so a longer line is shown in pieces, one
// after the other, every character still there and in order.
//
// Only the first line of an entry starts at the left edge: every further line, and every further
// piece of a long line, is indented by the width of the log's "[Tx] "/"[Rx] " prefix, so that
// nothing a board sends within its entry can pass for a line of its own (a line the tool sent).
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace LogDisplay {

// Longer than any line the board can hold (4096 bytes) with its prefix, short enough that laying
// out a block takes a few milliseconds at most.
inline constexpr qsizetype MaxBlockLength = 8192;

// Put before every line and piece of an entry after its first (an empty line stays empty).
inline const QString ContinuationIndent = QStringLiteral("     ");

// The text of a batch of entries as it goes into the document: blocks separated by LF.
struct Shown
{
    QString text;
    qsizetype blocks = 0;
};

// The entry's lines, cut where the log ends a line (CR LF, LF, CR, the line and paragraph
// separators), without their ends: a text that ends in a line end has an empty last line.
QList<QStringView> linesOf(QStringView entry);

// Adds one entry to the batch; returns how many blocks it takes.
qsizetype appendEntry(Shown &shown, QStringView entry);

// The characters as the log shows them within a line: the controls (all below 0x20 but tab, DEL
// and the C1 controls 0x80 to 0x9F) become their names; line ends are left alone.
QString visibleSymbols(QStringView text);

} // namespace LogDisplay
