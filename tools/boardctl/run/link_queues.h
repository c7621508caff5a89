// Each link's rows in the plan's order, the one at work first: a row may start once it heads the
// queue of every link it holds (a COM port, a TCP address), and lets the next row on each of them
// go when it settles. Held in a few integers a row, so that a plan of a million rows, each on a
// link of its own, is scheduled without a table of a million texts and queues.
#pragma once

#include "tools/boardctl/plan/provision_plan.h"

#include <QList>

namespace BoardCtl {

class LinkQueues
{
public:
    // Only the rows marked to run are queued.
    LinkQueues(const Plan &plan, const QList<bool> &toRun);

    // Whether the row heads every queue it is in.
    bool heads(int row) const;
    // Takes the row off the front of its queues; the rows that now head them, in the order of
    // the row's links.
    QList<int> release(int row);

private:
    QList<int> firstEntry_; // each row's entries are [firstEntry_[row], firstEntry_[row + 1])
    QList<int> linkOf_;     // an entry's link
    QList<int> rowOf_;      // an entry's row
    QList<int> next_;       // the next entry on the same link, or -1
    QList<int> head_;       // each link's entry at the front, or -1
};

} // namespace BoardCtl
