// Cuts the serial input into lines as it arrives: bytes in, lines out, with a bound on both.
//
// A line ends at its LF. The board's device holds 4096 bytes of input, so no line of the board can
// be longer; a run of that many bytes without LF is therefore taken as a line of its own and the
// next byte starts a new one. Nothing is dropped, each byte is looked at once, and what waits for
// its LF never exceeds the bound.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class LineAssembler
{
public:
    static constexpr qsizetype DeviceInputSize = 4096;

    explicit LineAssembler(qsizetype maxLineLength = DeviceInputSize);

    // Takes the bytes in order. Each LF ends the line before it (the LF is not part of it); a
    // line that reaches maxLineLength bytes without one ends there.
    void append(QByteArrayView bytes);

    bool hasLines() const { return !lines_.isEmpty(); }
    // The lines ended since the last call, oldest first.
    QList<QByteArray> takeLines();

    // Bytes of the line still waiting for its end: always less than maxLineLength.
    qsizetype partialSize() const { return partial_.size(); }
    // Bytes held in all: the lines not taken yet, their LFs, and the partial line.
    qsizetype heldSize() const { return linesSize_ + partial_.size(); }

    void clear();

private:
    void endLine(qsizetype terminatorSize);

    qsizetype maxLineLength_;
    QByteArray partial_;
    QList<QByteArray> lines_;
    qsizetype linesSize_ = 0;
};
