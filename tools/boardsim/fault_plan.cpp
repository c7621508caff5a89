/*
 * Turns the replies to one message into timed writes with the planned faults applied, and tells
 * when a message count has gone past a limit.
 */
#include "tools/boardsim/fault_plan.h"

namespace BoardSim {

QByteArray garbageLine()
{
    return QByteArrayLiteral("~#%&\xA7\xBF*;@!\r\n");
}

QList<TimedWrite> shapeAnswer(const FaultPlan &plan, int answerNumber,
                              const QList<QByteArray> &replies, const QByteArray &companion)
{
    if (replies.isEmpty())
        return {};
    QByteArray bytes = replies.join();
    if (plan.garbageEvery > 0 && answerNumber % plan.garbageEvery == 0)
        bytes = garbageLine();
    if (plan.doubleReplies)
        bytes += companion;
    if (!plan.splitReplies || bytes.size() < 2)
        return {{plan.delayMs, bytes}};
    // Eight bytes with delay 10 and gap 50 go out as four at 10 and four at 60.
    const qsizetype half = bytes.size() / 2;
    return {{plan.delayMs, bytes.first(half)},
            {plan.delayMs + plan.splitGapMs, bytes.sliced(half)}};
}

bool passesLimit(int limit, int messageNumber)
{
    // A negative limit is off; limit 2 is passed from message 3 on.
    return limit >= 0 && messageNumber > limit;
}

} // namespace BoardSim
