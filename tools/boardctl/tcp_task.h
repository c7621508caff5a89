// The steps a script runs against one board's Ethernet side, in order, over one connection:
// read, write and check parameters, restore the factory parameters, restart, or send a raw line.
//
// The board acknowledges a write when its acknowledge parameter (53) is on, with a parameter
// reply that carries what it now holds; with it off a write gets no answer and is confirmed by
// reading the parameter back. Whether it is on is asked once, when a write first needs it, or
// known from a write of 53 itself. A write of 53 is confirmed by reading it back, whichever way
// the board then acknowledges it; a factory reset by reading every parameter back against its
// factory value. A restart is "acknowledged" when the board says so, else "sent, not confirmed"
// (it closed, or said nothing); with a wait, "back after N ms" once the board has gone away and
// accepts connections again. A board that closes before the restart is written fails.
#pragma once

#include "tools/boardctl/board_targets.h"
#include "tools/boardctl/task_outcome.h"
#include "tools/boardctl/tcp_board_client.h"
#include "tools/boardctl/tcp_step.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace BoardCtl {

class TcpTask : public StepRunner<TcpStep>
{
public:
    TcpTask(TcpTarget target, QList<TcpStep> steps, int timeoutMs, QObject *parent = nullptr);

    void start();

private:
    using Then = std::function<void()>;
    using ThenValue = std::function<void(int value)>;

    void run(const TcpStep &step) override;
    void closeLink() override { client_.close(); }
    void read(int address, ThenValue then);
    void knowAcknowledge(Then then);
    void write(int address, int value, Then then);
    void writeAcknowledged(int address, int value, Then then);
    void writeThenReadBack(int address, int value, Then then);
    void confirmWrite(int address, int value, int held, Then then);
    void restoreFactory(Then then);
    void confirmFactory(const QList<int> &addresses, qsizetype at, Then then);
    void restart(int waitMs, Then then);
    void waitForReturn(int waitMs, bool gone, Then then);
    void sendRaw(const QString &text, Then then);
    void fail(const ExchangeResult &result) { StepRunner::fail(result.error, result.retryable); }
    using StepRunner::fail;

    TcpTarget target_;
    TcpBoardClient client_;
    std::optional<bool> acknowledges_;
    int timeoutMs_;
    QElapsedTimer restartClock_;
    static constexpr int RetryGapMs = 100; // between connection attempts after a restart
};

} // namespace BoardCtl
