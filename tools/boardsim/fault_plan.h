// The faults the simulated board can be told to show, and how they shape one answer into the
// writes that carry it.
#pragma once

#include <QByteArray>
#include <QList>

namespace BoardSim {

struct FaultPlan
{
    bool splitReplies = false; // each answer in two writes, splitGapMs apart
    int splitGapMs = 200;
    bool doubleReplies = false; // a second reply in the same write as the first
    int delayMs = 0;            // before every answer
    int garbageEvery = 0;       // every Nth answer replaced by a line of garbage; 0: never
    int resetAfter = -1;        // a connection's first N messages answered, then a reset; -1: never
    int dropSerialAfter = -1;   // the serial side's first N lines answered, then it goes; -1: never
};

struct TimedWrite
{
    int delayMs; // after the message that asked for it
    QByteArray bytes;
    bool operator==(const TimedWrite &) const = default;
};

// Bytes no reply could be mistaken for: no digit, no known code, a ";" and two non-ASCII bytes.
QByteArray garbageLine();

// The writes for the answerNumber-th answer (from 1) made of these replies; nothing when the
// answer is empty.
QList<TimedWrite> shapeAnswer(const FaultPlan &plan, int answerNumber,
                              const QList<QByteArray> &replies, const QByteArray &companion);

// Whether the message numbered messageNumber (from 1) is one too many.
bool passesLimit(int limit, int messageNumber);

} // namespace BoardSim
