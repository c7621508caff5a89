// Cuts the serial input into lines as it arrives: bytes in, lines out, with a bound on both.
//
// A line ends at its LF. The board's device holds 4096 bytes of input, so no line of the board can
// be longer; a run of that many bytes without LF is therefore taken as a line of its own and the
// next byte starts a new one. Nothing is dropped, each byte is looked at once, and what waits for
// its LF never exceeds the bound. A reader that appends no more than room() keeps what waits to
// be taken within a limit of its own, and leaves the rest to wait in the device.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class LineAssembler
{
public:
    static constexpr qsizetype DeviceInputSize = 4096;
    // How many of the longest lines may wait to be taken.
    static constexpr qsizetype HeldLines = 16;

    explicit LineAssembler(qsizetype maxLineLength = DeviceInputSize,
                           qsizetype heldLines = HeldLines);

    qsizetype maxLineLength() const { return maxLineLength_; }
    qsizetype holdLimit() const { return holdLimit_; }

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
    // How much more may be appended before the lines should be taken.
    qsizetype room() const { return heldSize() < holdLimit_ ? holdLimit_ - heldSize() : 0; }
    bool isFull() const { return room() == 0; }

    void clear();

private:
    void endLine(qsizetype terminatorSize);

    qsizetype maxLineLength_;
    qsizetype holdLimit_;
    QByteArray partial_;
    QList<QByteArray> lines_;
    qsizetype linesSize_ = 0;
};
