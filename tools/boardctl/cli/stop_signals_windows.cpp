/*
 * Turns console control events into a StopRequest handed to the caller on the application's event
 * loop. The constructor publishes its callback through the handler pointer and registers
 * onControl; the destructor unregisters it and clears the pointer.
 */
#include "tools/boardctl/cli/stop_signals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <csignal>
#include <windows.h>

namespace BoardCtl {

namespace {

std::atomic<int> firstStatus{0};
std::function<void(const StopRequest &)> *handler = nullptr;

// Called on a thread of its own: the loop is reached through a queued call.
BOOL WINAPI onControl(DWORD event)
{
    const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    const int status = signalExitCode(signal);
    // Zero means no event yet; a second event gets the first one's status here and ends the
    // process with it.
    int expected = 0;
    if (!firstStatus.compare_exchange_strong(expected, status))
        ::ExitProcess(UINT(expected));
    const QString name = event == CTRL_C_EVENT       ? QStringLiteral("Ctrl+C")
                         : event == CTRL_BREAK_EVENT ? QStringLiteral("Ctrl+Break")
                                                     : QStringLiteral("the console's closing");
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [name, signal] {
            // Looked up when the queued call runs, since the StopSignals object may be gone by
            // then.
            if (handler && *handler)
                (*handler)(StopRequest{name, signalExitStatus(signal)});
        },
        Qt::QueuedConnection);
    return TRUE;
}

} // namespace

struct StopSignals::Watch
{
    std::function<void(const StopRequest &)> onStop;
};

StopSignals::StopSignals(std::function<void(const StopRequest &)> onStop)
    : watch_(std::make_unique<Watch>())
{
    watch_->onStop = std::move(onStop);
    // Set before the registration, so that the first event finds it.
    handler = &watch_->onStop;
    ::SetConsoleCtrlHandler(onControl, TRUE);
}

StopSignals::~StopSignals()
{
    ::SetConsoleCtrlHandler(onControl, FALSE);
    handler = nullptr;
}

} // namespace BoardCtl
