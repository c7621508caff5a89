// Cuts the serial input into lines as it arrives: bytes in, lines out, with a bound on both.
//
// A line ends at its LF. The board's device holds 4096 bytes of input, so no line of the board can
// be longer; a run of that many bytes without LF is therefore taken as a line of its own and the
// next byte starts a new one. Nothing is dropped, each byte is looked at once, and what waits for
// its LF never exceeds the bound. A reader that appends no more than room() keeps what waits to
// be taken within a limit of its own, and leaves the rest to wait in the device.
//
// What follows a cut is the rest of a line the board never meant to end there: each line knows
// whether it began at a cut, so that a reader can log it without taking it for a reply of its
// own (its first bytes would pass for a reply's code).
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
    // The lines ended since the last call, oldest first. With `restOfCut`, it gets one flag a
    // line: true for a line that began where a line was cut at maxLineLength.
    QList<QByteArray> takeLines(QList<bool> *restOfCut = nullptr);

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
    QList<bool> restOfCut_;
    qsizetype linesSize_ = 0;
    // The partial line began where the line before it was cut.
    bool partialIsRest_ = false;
};
