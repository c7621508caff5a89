/*
 * Bytes gather in partial_ until endLine() moves them to lines_, with a matching flag in
 * restOfCut_. linesSize_ counts them and their LFs until takeLines() hands them over.
 */
#include "protocol/line_assembler.h"

#include <algorithm>
#include <utility>

LineAssembler::LineAssembler(qsizetype maxLineLength, qsizetype heldLines)
    : maxLineLength_(std::max<qsizetype>(1, maxLineLength)),
      holdLimit_(maxLineLength_ * std::max<qsizetype>(1, heldLines))
{
}

void LineAssembler::append(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        // Only as far as the current line may still grow: the search never looks past the bound.
        const qsizetype room = maxLineLength_ - partial_.size();
        const QByteArrayView window = bytes.first(std::min(room, bytes.size()));
        const qsizetype lf = window.indexOf('\n');
        if (lf >= 0) {
            partial_.append(window.first(lf));
            endLine(1);
            bytes = bytes.sliced(lf + 1);
            continue;
        }
        partial_.append(window);
        bytes = bytes.sliced(window.size());
        // Ending a full line here keeps room above 0, so the loop always advances. With a bound of
        // 4, "abcdef" and an LF give "abcd", then "ef" flagged as a rest.
        if (partial_.size() == maxLineLength_)
            endLine(0);
    }
}

void LineAssembler::endLine(qsizetype terminatorSize)
{
    linesSize_ += partial_.size() + terminatorSize;
    lines_.append(std::exchange(partial_, QByteArray()));
    // Stored before the next statement sets the flag for the following line.
    restOfCut_.append(partialIsRest_);
    partialIsRest_ = terminatorSize == 0;
}

QList<QByteArray> LineAssembler::takeLines(QList<bool> *restOfCut)
{
    // partial_ and its flag stay, so an unfinished line continues across calls.
    linesSize_ = 0;
    if (restOfCut)
        *restOfCut = restOfCut_;
    restOfCut_.clear();
    return std::exchange(lines_, {});
}

void LineAssembler::clear()
{
    lines_.clear();
    restOfCut_.clear();
    linesSize_ = 0;
    partial_.clear();
    partialIsRest_ = false;
}
