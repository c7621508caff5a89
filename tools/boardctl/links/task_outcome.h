// What a run of steps against one board produced: a record per step the board answered, and
// for a run that stopped, the step it stopped at and why; and the one skeleton that runs them.
// An answer unlike what was asked fails its step but not the run: the steps after it are still
// made, so that one pass shows every check's result.
#pragma once

#include <QList>
#include <QObject>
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
    QString error;    // why the board's answer is not what was asked; empty when it is
};

struct TaskOutcome
{
    bool ok = true;
    QString failedStep;
    QString error;
    bool retryable = false;
    bool interrupted = false; // stopped from outside between two exchanges, or past its grace
    // Failed only by answers unlike what was asked (a check, a setting the board kept): the link
    // is sound and every step was made. failedStep and error are then the first such answer's.
    bool mismatched = false;
    QStringList notes; // what the user should know of a run that still succeeded
    QList<StepRecord> records;
};

using TaskFinished = std::function<void(const TaskOutcome &)>;

// The skeleton every task shares: its steps run in order over one link, each recorded as the
// board answers it, the run ended by the first that fails, by an abort, or (asked to stop)
// before the next step, and its outcome handed over once. A task says how to run a step and
// how to let go of its link.
template <typename Step> class StepRunner : public QObject
{
public:
    // What a failure before the first step (while the link comes up) is called: "connect".
    StepRunner(QList<Step> steps, QString linkStep, QObject *parent)
        : QObject(parent), steps_(std::move(steps)), linkStep_(std::move(linkStep))
    {
    }

    // Stops at the step under way, which fails with this error.
    void abort(const QString &error, bool retryable) { fail(error, retryable); }
    QString currentStep() const
    {
        if (current_ < 0)
            return linkStep_;
        return current_ < steps_.size() ? steps_[current_].label() : QString();
    }
    // Ends the run once the exchange under way is over, as interrupted, before the next step.
    void stopBeforeNextStep() { stopping_ = true; }

    TaskFinished onFinished;

protected:
    virtual void run(const Step &step) = 0;
    virtual void closeLink() = 0;

    void next()
    {
        if (finished_)
            return;
        if (stopping_ && current_ + 1 < steps_.size()) {
            ++current_;
            outcome_.interrupted = true;
            return fail(QStringLiteral("interrupted before this step"), false);
        }
        if (++current_ >= steps_.size()) {
            closeLink();
            return finish();
        }
        run(steps_[current_]);
    }

    void record(const QString &key, const QString &value, const QString &expected = {})
    {
        outcome_.records << StepRecord{currentStep(), key, value, expected, {}, {}};
    }
    void note(const QString &text) { outcome_.notes << text; }
    // The step just recorded got an answer unlike what was asked; the run goes on with next().
    void mismatch(const QString &error)
    {
        if (!outcome_.records.isEmpty())
            outcome_.records.back().error = error;
        if (!outcome_.ok)
            return;
        outcome_.ok = false;
        outcome_.mismatched = true;
        outcome_.failedStep = currentStep();
        outcome_.error = error;
        outcome_.retryable = false;
    }

    void fail(const QString &error, bool retryable)
    {
        if (finished_)
            return;
        outcome_.ok = false;
        outcome_.mismatched = false;
        outcome_.failedStep = currentStep();
        outcome_.error = error;
        outcome_.retryable = retryable;
        closeLink();
        finish();
    }

private:
    void finish()
    {
        if (finished_)
            return;
        finished_ = true;
        if (onFinished)
            onFinished(outcome_);
    }

    QList<Step> steps_;
    QString linkStep_;
    qsizetype current_ = -1;
    TaskOutcome outcome_;
    bool finished_ = false;
    bool stopping_ = false;
};

} // namespace BoardCtl
