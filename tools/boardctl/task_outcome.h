// What a run of steps against one board produced: a record per step the board answered, and
// for a run that stopped, the step it stopped at and why.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace BoardCtl {

struct StepRecord
{
    QString step;  // as the report names it: "get 1", "set li=10.0.0.5", "verify 53=1"
    QString key;   // the parameter's address or the setting's lower-case code; empty for others
    QString value; // what the board answered or now holds
};

struct TaskOutcome
{
    bool ok = true;
    QString failedStep;
    QString error;
    bool retryable = false;
    QList<StepRecord> records;
};

using TaskFinished = std::function<void(const TaskOutcome &)>;

} // namespace BoardCtl
