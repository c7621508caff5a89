/*
 * Keeps writes in a queue ordered by due time, with one single-shot timer set for the front entry;
 * write_ does the sending.
 */
#include "tools/boardsim/timed_writer.h"

#include <algorithm>

namespace BoardSim {

TimedWriter::TimedWriter(Write write, QObject *parent) : QObject(parent), write_(std::move(write))
{
    clock_.start();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { writeDue(); });
}

void TimedWriter::schedule(const QList<TimedWrite> &writes)
{
    const qint64 now = clock_.elapsed();
    for (const TimedWrite &write : writes) {
        // With a write already queued for 1500 ms, one scheduled at 1010 ms without delay also
        // gets 1500 and follows it.
        const qint64 last = queue_.empty() ? now : queue_.back().at;
        queue_.push_back({std::max(now + write.delayMs, last), write.bytes});
    }
    writeDue();
}

void TimedWriter::flushNow()
{
    timer_.stop();
    while (!queue_.empty()) {
        const QByteArray bytes = queue_.front().bytes;
        queue_.pop_front();
        write_(bytes);
    }
}

void TimedWriter::clear()
{
    timer_.stop();
    queue_.clear();
}

void TimedWriter::writeDue()
{
    while (!queue_.empty() && queue_.front().at <= clock_.elapsed()) {
        // Popping before the call keeps the queue consistent if write_ comes back into clear() or
        // schedule().
        const QByteArray bytes = queue_.front().bytes;
        queue_.pop_front();
        write_(bytes);
    }
    // The clock is read again after the loop, so the wait may have shrunk to zero or less; 1 ms is
    // the floor.
    if (!queue_.empty())
        timer_.start(int(std::max<qint64>(1, queue_.front().at - clock_.elapsed())));
}

} // namespace BoardSim
