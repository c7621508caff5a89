#include "tools/boardsim/exit_signals.h"

#include "tools/common/signal_bridge.h"

#include <csignal>

namespace BoardSim {

ExitSignals::ExitSignals(QObject *parent)
    : QObject(parent),
      // A signal the simulator was started with ignored (under nohup, as a script's background
      // job) stays ignored.
      bridge_(std::make_unique<SignalBridge>(
          std::initializer_list<int>{SIGINT, SIGTERM, SIGHUP, SIGUSR1}, SignalBridge::Repeat::Raise,
          [this](int number) { arrived(number); }))
{
    if (bridge_->isListening())
        std::signal(SIGPIPE, SIG_IGN);
}

ExitSignals::~ExitSignals() = default;

void ExitSignals::arrived(int number)
{
    if (number == SIGUSR1) {
        if (onDropSerial)
            onDropSerial();
    } else if (onStop) {
        onStop();
    }
}

} // namespace BoardSim
