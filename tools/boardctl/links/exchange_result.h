// How one exchange with a board ended: the value its answer carried, or why there was none and
// whether trying the board again could change that.
#pragma once

#include <QString>

#include <functional>

namespace BoardCtl {

struct ExchangeResult
{
    bool ok = false;
    QString value;
    QString error;
    // A link that failed or a board that did not answer may do better next time; a board that
    // answered with the wrong value will not.
    bool retryable = false;
    // The board ended the connection in order while the exchange waited.
    bool closedByBoard = false;
    // The exchange's time ran out with no answer.
    bool timedOut = false;
    // A gathering that ended at its bound (time or lines) while the board was still talking.
    bool cut = false;

    static ExchangeResult success(QString value = {})
    {
        return {true, std::move(value), {}, false, false, false, false};
    }
    static ExchangeResult failure(QString error, bool retryable)
    {
        return {false, {}, std::move(error), retryable, false, false, false};
    }
};

using ExchangeDone = std::function<void(const ExchangeResult &)>;

} // namespace BoardCtl
