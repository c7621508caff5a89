#include "serial/line_pacing.h"

LinePacing::LinePacing(int intervalMs, qsizetype trickleSize)
    : intervalMs_(intervalMs), trickleSize_(trickleSize)
{
}

bool LinePacing::inputSignalled()
{
    if (inLineEvent_) {
        inputDuringLineEvent_ = true;
        return false;
    }
    // Lines wait for their slot. A trickle behind them waits in the device and is taken in one
    // read when the slot comes, instead of a wake-up for every few bytes; a fast stream goes on
    // being read, as the device holds only a few kilobytes.
    return !(slotPending_ && trickleHeld_);
}

bool LinePacing::slotTimerFired()
{
    slotPending_ = false;
    return inputSignalled();
}

LinePacing::Action LinePacing::afterRead(qint64 nowMs, qsizetype taken, bool hasLines)
{
    if (slotPending_ || !hasLines)
        return {};
    const qint64 since = nowMs - lastEventMs_;
    if (!paced_ || !everRaised_ || since >= intervalMs_)
        return {true, -1};
    slotPending_ = true;
    trickleHeld_ = taken < trickleSize_;
    return {false, int(intervalMs_ - since)};
}

void LinePacing::lineEventStarting(qint64 nowMs)
{
    inLineEvent_ = true;
    inputDuringLineEvent_ = false;
    everRaised_ = true;
    lastEventMs_ = nowMs;
}

bool LinePacing::lineEventHandled()
{
    inLineEvent_ = false;
    return inputDuringLineEvent_;
}

bool LinePacing::holdInput(bool inputFull) const
{
    return inLineEvent_ || (slotPending_ && trickleHeld_) || inputFull;
}

void LinePacing::reset()
{
    slotPending_ = false;
    everRaised_ = false;
    trickleHeld_ = false;
}
