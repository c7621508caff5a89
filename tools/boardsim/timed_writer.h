// Puts one peer's answers on its link at their time, in order: a delayed answer never lets a
// later one overtake it.
#pragma once

#include "tools/boardsim/fault_plan.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

namespace BoardSim {

class TimedWriter : public QObject
{
public:
    using Write = std::function<void(const QByteArray &)>;

    explicit TimedWriter(Write write, QObject *parent = nullptr);

    // Delays count from now; a write that is due at once goes out before this returns.
    void schedule(const QList<TimedWrite> &writes);
    // Everything still waiting, at once.
    void flushNow();
    void clear();

private:
    struct Entry
    {
        qint64 at;
        QByteArray bytes;
    };

    void writeDue();

    Write write_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::deque<Entry> queue_;
};

} // namespace BoardSim
