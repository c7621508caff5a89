/*
 * Turns the first SIGINT, SIGTERM, SIGHUP or SIGQUIT into a StopRequest delivered from the Qt
 * event loop. The signal handler records the number in firstSignal and writes a byte to a pipe;
 * the notifier on the read end wakes the loop, where onStop may run ordinary code. The pipe and
 * the number belong to the process, not to one StopSignals object.
 */
#include "tools/boardctl/cli/stop_signals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace BoardCtl {

namespace {

constexpr std::array<int, 4> Watched{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

int wakeFds[2] = {-1, -1};
std::atomic<int> firstSignal{0};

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

// Only what is safe inside a signal handler: an atomic, write() and _exit().
void onSignal(int signal)
{
    // The exchange lets only the first signal in; a later one gets that first number back in
    // expected, so SIGINT (2) followed by SIGTERM exits with 130.
    int expected = 0;
    if (!firstSignal.compare_exchange_strong(expected, signal))
        ::_exit(128 + expected);
    const char byte = char(signal);
    [[maybe_unused]] const auto written = ::write(wakeFds[1], &byte, 1);
}

} // namespace

struct StopSignals::Watch
{
    std::array<struct sigaction, Watched.size()> before{};
    std::unique_ptr<QSocketNotifier> notifier;
};

StopSignals::StopSignals(std::function<void(const StopRequest &)> onStop)
    : watch_(std::make_unique<Watch>())
{
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    watch_->notifier = std::make_unique<QSocketNotifier>(wakeFds[0], QSocketNotifier::Read);
    QObject::connect(watch_->notifier.get(), &QSocketNotifier::activated, watch_->notifier.get(),
                     [onStop = std::move(onStop)] {
                         char byte = 0;
                         // Empties the pipe so that old bytes do not fire the notifier again;
                         // O_NONBLOCK makes the last read fail instead of hanging the loop.
                         while (::read(wakeFds[0], &byte, 1) == 1) {
                         }
                         const int signal = firstSignal.load();
                         if (signal != 0 && onStop)
                             onStop(StopRequest{nameOf(signal), 128 + signal});
                     });
    for (std::size_t i = 0; i < Watched.size(); ++i) {
        struct sigaction handler
        {
        };
        handler.sa_handler = onSignal;
        handler.sa_flags = SA_RESTART;
        sigemptyset(&handler.sa_mask);
        ::sigaction(Watched[i], &handler, &watch_->before[i]);
    }
}

StopSignals::~StopSignals()
{
    // The earlier handlers come back before the pipe closes, or a signal in between would write to
    // a closed descriptor.
    for (std::size_t i = 0; i < Watched.size(); ++i)
        ::sigaction(Watched[i], &watch_->before[i], nullptr);
    watch_->notifier.reset();
    for (int &fd : wakeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace BoardCtl
