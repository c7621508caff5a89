// The steps a script runs against one board's USB/serial side, in order, over one opening of
// its COM port: query, set and check network settings, ask for the firmware version or model,
// restore the factory settings, restart.
//
// The board answers every request with a line of the request's code: a set with the value it
// now holds, so a set is confirmed by its own answer; the factory reset and the restart with a
// line of their own code. A restart waited for is confirmed by the board going quiet (a question
// of its firmware version unanswered) and then answering again.
#pragma once

#include "tools/boardctl/links/serial_board_client.h"
#include "tools/boardctl/links/task_outcome.h"
#include "tools/boardctl/steps/serial_step.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

namespace BoardCtl {

class SerialTask : public StepRunner<SerialStep>
{
public:
    SerialTask(int comNumber, QList<SerialStep> steps, int timeoutMs, QObject *parent = nullptr);

    void start();

private:
    void run(const SerialStep &step) override;
    void closeLink() override { client_.close(); }
    void answered(const SerialStep &step, const QString &value);
    void waitForReturn(int waitMs, bool gone);

    // How long a question waits while the board is away, and the pause after one it answered
    // before it went away.
    static constexpr int ProbeMs = 150;
    static constexpr int RetryGapMs = 100;

    int comNumber_;
    int timeoutMs_;
    SerialBoardClient client_;
    QElapsedTimer restartClock_;
};

} // namespace BoardCtl
