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

#include "tools/boardctl/links/task_outcome.h"
#include "tools/boardctl/links/tcp_board_client.h"
#include "tools/boardctl/steps/board_targets.h"
#include "tools/boardctl/steps/tcp_step.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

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
    void closeLink() override
    {
        retryGap_.stop();
        client_.close();
    }
    void read(int address, ThenValue then);
    void knowAcknowledge(Then then);
    void write(int address, int value, Then then);
    void writeAcknowledged(int address, int value, Then then);
    void writeThenReadBack(int address, int value, Then then);
    void confirmWrite(int address, int value, int held, Then then);
    // The steps made of several exchanges end with next() or a failure, their state in members.
    void restoreFactory();
    void confirmFactory(qsizetype at);
    void restart(int waitMs);
    void restarted(const ExchangeResult &result);
    void waitForReturn();
    void sendRaw(const QString &text);
    void fail(const ExchangeResult &result) { StepRunner::fail(result.error, result.retryable); }
    using StepRunner::fail;

    TcpTarget target_;
    TcpBoardClient client_;
    std::optional<bool> acknowledges_;
    int timeoutMs_;
    QList<int> factoryAddresses_; // read back after a factory reset
    int restartWaitMs_ = 0;
    bool restartGone_ = false; // the board went away after the restart
    QElapsedTimer restartClock_;
    QTimer retryGap_;
    static constexpr int RetryGapMs = 100; // between connection attempts after a restart
};

} // namespace BoardCtl
