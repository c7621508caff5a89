// What a run of steps against one board produced: a record per step the board answered, and
// for a run that stopped, the step it stopped at and why.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace BoardCtl {

struct StepRecord
{
    QString step;     // as the report names it: "get 1", "set li=10.0.0.5", "verify 53=1"
    QString key;      // the parameter's address or the setting's lower-case code; empty for others
    QString value;    // what the board answered or now holds
    QString expected; // what a set or a check wanted; empty for a plain read
    QString link;     // "COM5", "127.0.0.1:2051"; filled in by the board's attempt
};

struct TaskOutcome
{
    bool ok = true;
    QString failedStep;
    QString error;
    bool retryable = false;
    bool interrupted = false; // stopped from outside between two exchanges, or past its grace
    QStringList notes;        // what the user should know of a run that still succeeded
    QList<StepRecord> records;
};

using TaskFinished = std::function<void(const TaskOutcome &)>;

// Keeps what a run of steps produces and hands it over once, when the run ends.
class OutcomeKeeper
{
public:
    bool finished() const { return finished_; }

    void record(const QString &step, const QString &key, const QString &value,
                const QString &expected = {})
    {
        outcome_.records << StepRecord{step, key, value, expected, {}};
    }

    void note(const QString &text) { outcome_.notes << text; }

    // The run ends before its next exchange instead of starting it.
    void stopBeforeNext() { stopping_ = true; }
    bool stopping() const { return stopping_; }
    void markInterrupted() { outcome_.interrupted = true; }

    // Marks the run failed at the step; false (and nothing changes) when it has ended already.
    bool fail(const QString &step, const QString &error, bool retryable)
    {
        if (finished_)
            return false;
        outcome_.ok = false;
        outcome_.failedStep = step;
        outcome_.error = error;
        outcome_.retryable = retryable;
        return true;
    }

    // Ends the run and gives the handler the outcome, the first time only.
    void finish(const TaskFinished &handler)
    {
        if (finished_)
            return;
        finished_ = true;
        if (handler)
            handler(outcome_);
    }

private:
    TaskOutcome outcome_;
    bool finished_ = false;
    bool stopping_ = false;
};

} // namespace BoardCtl
