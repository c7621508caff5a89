// Guards against a slow path without asking how fast the machine is: the path is timed against
// a reference that does the same amount of ordinary work, in the same process, the two taken in
// turn so that a busy spell of the machine falls on both alike, and the best (least disturbed)
// run of each is compared with a wide margin. Figures of speed belong in scripts/bench.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <limits>

namespace RelativeCost {

struct Costs
{
    qint64 subjectNs = std::numeric_limits<qint64>::max();
    qint64 referenceNs = std::numeric_limits<qint64>::max();

    // At most `factor` times the reference, plus `slackMs` for the clock's and the scheduler's
    // grain when both are tiny.
    bool within(double factor, qint64 slackMs) const
    {
        return double(subjectNs) <= factor * double(referenceNs) + double(slackMs) * 1e6;
    }
    QString describe() const
    {
        return QStringLiteral("%1 ms against a reference of %2 ms")
            .arg(double(subjectNs) / 1e6, 0, 'f', 2)
            .arg(double(referenceNs) / 1e6, 0, 'f', 2);
    }
};

template <typename Run> qint64 timeNs(Run &&run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return clock.nsecsElapsed();
}

// The best of `rounds` runs of each, reference and subject in turn.
template <typename Subject, typename Reference>
Costs bestInTurn(int rounds, Subject &&subject, Reference &&reference)
{
    Costs costs;
    for (int i = 0; i < rounds; ++i) {
        costs.referenceNs = std::min(costs.referenceNs, timeNs(reference));
        costs.subjectNs = std::min(costs.subjectNs, timeNs(subject));
    }
    return costs;
}

} // namespace RelativeCost
