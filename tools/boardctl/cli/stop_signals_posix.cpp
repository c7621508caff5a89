#include "tools/boardctl/cli/stop_signals.h"

#include "tools/common/signal_bridge.h"

#include <csignal>

namespace BoardCtl {

namespace {

QString nameOf(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGQUIT:
        return QStringLiteral("SIGQUIT");
    }
    return QStringLiteral("signal ") + QString::number(signal);
}

} // namespace

struct StopSignals::Watch
{
    // One the caller ignores (nohup's SIGHUP, a background job's SIGINT and SIGQUIT) stops
    // nothing; a second one ends the program at once with the first one's status.
    explicit Watch(std::function<void(const StopRequest &)> onStop)
        : bridge({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, SignalBridge::Repeat::ExitAtOnce,
                 [onStop = std::move(onStop)](int signal) {
                     if (onStop)
                         onStop(StopRequest{nameOf(signal), signalExitStatus(signal)});
                 })
    {
    }

    SignalBridge bridge;
};

StopSignals::StopSignals(std::function<void(const StopRequest &)> onStop)
    : watch_(std::make_unique<Watch>(std::move(onStop)))
{
}

StopSignals::~StopSignals() = default;

} // namespace BoardCtl
