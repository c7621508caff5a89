// Turns the signals the simulator answers to into events of its loop: SIGINT and SIGTERM end it
// cleanly (so that its COM link is removed), SIGUSR1 pulls its serial cable.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class SignalBridge;

namespace BoardSim {

class ExitSignals : public QObject
{
public:
    explicit ExitSignals(QObject *parent = nullptr);
    ~ExitSignals() override;

    std::function<void()> onStop;
    std::function<void()> onDropSerial;

private:
    void arrived(int number);

    std::unique_ptr<SignalBridge> bridge_;
};

} // namespace BoardSim
