// The steps a script runs against one board's USB/serial side, in order, over one opening of
// its COM port: query, set and check network settings, ask for the firmware version or model,
// restore the factory settings, restart.
//
// The board answers every request with a line of the request's code: a set with the value it
// now holds, so a set is confirmed by its own answer; the factory reset and the restart with a
// line of their own code.
#pragma once

#include "tools/boardctl/serial_board_client.h"
#include "tools/boardctl/serial_step.h"
#include "tools/boardctl/task_outcome.h"

#include <QList>
#include <QObject>

namespace BoardCtl {

class SerialTask : public QObject
{
public:
    SerialTask(int comNumber, QList<SerialStep> steps, int timeoutMs, QObject *parent = nullptr);

    void start();
    // Stops at the step under way, which fails with this error.
    void abort(const QString &error, bool retryable);
    QString currentStep() const;
    // Ends the run once the exchange under way is over, as interrupted, before the next step.
    void stopBeforeNextStep() { outcome_.stopBeforeNext(); }

    TaskFinished OnFinished;

private:
    void next();
    void run(const SerialStep &step);
    void answered(const SerialStep &step, const QString &value);
    void record(const QString &key, const QString &value, const QString &expected = {});
    void fail(const QString &error, bool retryable);
    void finish();

    int comNumber_;
    QList<SerialStep> steps_;
    SerialBoardClient client_;
    qsizetype current_ = -1;
    OutcomeKeeper outcome_;
};

} // namespace BoardCtl
