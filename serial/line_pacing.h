// When the serial link raises its line-received event: told what happened (input signalled, the
// slot timer fired, a read done, an event begun or handled), it says what to do (read, raise,
// start the slot timer, hold the device's input, look at the input again). It holds no timer and
// reads no clock: the link passes the time, in milliseconds of one monotonic clock.
//
// Paced, a line that comes after a quiet spell is raised at once and lines streaming in faster
// wait for the next slot, at least one interval after the last event, and are raised together.
// Unpaced, every read that completes a line raises the event at once.
#pragma once

#include <QtGlobal>

class LinePacing
{
public:
    LinePacing(int intervalMs, qsizetype trickleSize);

    // Takes effect from the next read; a slot already waiting still comes.
    void setPaced(bool paced) { paced_ = paced; }
    bool isPaced() const { return paced_; }

    // The device has input, or (slotTimerFired) the slot lines waited for has come. True: read
    // what the device holds now and report it with afterRead().
    bool inputSignalled();
    bool slotTimerFired();

    struct Action
    {
        bool raise = false;   // raise the line-received event now
        int startSlotMs = -1; // start the slot timer with this delay; -1: leave it
        bool operator==(const Action &) const = default;
    };
    // A read took `taken` bytes at `nowMs`; hasLines: complete lines wait now.
    Action afterRead(qint64 nowMs, qsizetype taken, bool hasLines);

    // The event is being raised at nowMs / its handler has returned. lineEventHandled() is true
    // when input was signalled meanwhile and must be looked at again (on a later turn).
    void lineEventStarting(qint64 nowMs);
    bool lineEventHandled();

    // Whether the device should keep its input: while an event is handled, while a trickle waits
    // for its slot, or when the link's own input is full.
    bool holdInput(bool inputFull) const;

    bool slotPending() const { return slotPending_; }

    // The device was released: no slot waits, and the next line comes as after a quiet spell.
    void reset();

private:
    int intervalMs_;
    qsizetype trickleSize_;
    bool paced_ = true;
    bool everRaised_ = false;
    qint64 lastEventMs_ = 0;
    bool slotPending_ = false;
    bool inLineEvent_ = false;
    bool inputDuringLineEvent_ = false;
    // Whether the device holds its input while lines wait for their slot: a read smaller than
    // the trickle size as they started to wait says the rest can wait in the device.
    bool trickleHeld_ = false;
};
