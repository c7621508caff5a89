// How the traffic log shows one entry: line by line, each line one block of the log's document.
//
// Plain characters stand as they are; the control characters that have no glyph of their own are
// shown as their visible symbols. CR LF, LF, CR and the Unicode line and paragraph separators end
// a line. No block is longer than MaxBlockLength: laying out one block costs more than its length
// (a line without spaces is searched for a break point again on every wrapped line), so a longer
// line is shown in pieces, one after the other, every character still there and in order.
//
// Only the first line of an entry starts at the left edge: every further line, and every further
// piece of a long line, is indented by the width of the log's "[Tx] "/"[Rx] " prefix, so that
// nothing a board sends within its entry can pass for a line of its own (a line the tool sent).
#pragma once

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

// Adds one entry to the batch; returns how many blocks it takes.
qsizetype appendEntry(Shown &shown, QStringView entry);

// The characters as the log shows them within a line: controls without a glyph (all below 0x20
// but tab, and DEL) become their visible symbols; line ends are left alone.
QString visibleSymbols(QStringView text);

} // namespace LogDisplay
