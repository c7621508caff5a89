/*
 * Carries a signal from its handler to a callback on the event loop, through a non-blocking pipe
 * kept in file-wide variables. The constructor opens the pipe, clears the repeat state and
 * connects the notifier before it installs the handler, so the first signal already finds all of
 * it in place. The destructor undoes this, starting with the handlers. If the pipe cannot be had,
 * there is no notifier, and that absence is what isListening() reports.
 */
#include "tools/common/signal_bridge.h"

#include "core/caught_signals.h"
#include "tools/common/signal_status.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int wakeFds[2] = {-1, -1};
std::atomic<int> firstSignal{0};
std::atomic<bool> exitOnRepeat{false};

// Only what is safe inside a signal handler: atomics, write() and _exit().
extern "C" void forwardSignal(int number)
{
    // A later signal fails the exchange, which loads the first number into expected: SIGINT (2)
    // and then SIGTERM exits with 130, not 143.
    int expected = 0;
    if (!firstSignal.compare_exchange_strong(expected, number) && exitOnRepeat.load())
        ::_exit(signalExitCode(expected));
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
}

// Non-blocking, the read end lets the draining loop stop at an empty pipe, and the write end
// cannot hang the handler on a full one.
bool setFlags(int fd)
{
    const int status = ::fcntl(fd, F_GETFL);
    return status >= 0 && ::fcntl(fd, F_SETFL, status | O_NONBLOCK) == 0 &&
           ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

void closePipe()
{
    for (int &fd : wakeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// pipe() and fcntl() rather than pipe2(), which not every POSIX system has; no other thread
// starts a program while the bridge is being made.
bool openPipe()
{
    if (::pipe(wakeFds) != 0)
        return false;
    if (setFlags(wakeFds[0]) && setFlags(wakeFds[1]))
        return true;
    closePipe();
    return false;
}

} // namespace

struct SignalBridge::Watch
{
    std::vector<int> numbers;
    std::vector<struct sigaction> before;
    std::unique_ptr<QSocketNotifier> notifier;
};

SignalBridge::SignalBridge(std::initializer_list<int> signalNumbers, Repeat repeat,
                           std::function<void(int signalNumber)> onSignal)
    : watch_(std::make_unique<Watch>())
{
    if (!openPipe())
        return;
    firstSignal = 0;
    exitOnRepeat = repeat == Repeat::ExitAtOnce;
    watch_->notifier = std::make_unique<QSocketNotifier>(wakeFds[0], QSocketNotifier::Read);
    QObject::connect(watch_->notifier.get(), &QSocketNotifier::activated, watch_->notifier.get(),
                     [onSignal = std::move(onSignal)] {
                         char numbers[16];
                         ssize_t n;
                         while ((n = ::read(wakeFds[0], numbers, sizeof numbers)) > 0) {
                             for (ssize_t i = 0; i < n; ++i) {
                                 if (onSignal)
                                     onSignal(numbers[i]);
                             }
                         }
                     });
    watch_->numbers = signalNumbers;
    // Slot i keeps what numbers[i] had before; the destructor relies on the two staying in step.
    watch_->before.resize(watch_->numbers.size());
    for (std::size_t i = 0; i < watch_->numbers.size(); ++i) {
        struct sigaction handler
        {
        };
        handler.sa_handler = forwardSignal;
        handler.sa_flags = SA_RESTART;
        sigemptyset(&handler.sa_mask);
        CaughtSignals::catchUnlessIgnored(watch_->numbers[i], handler, &watch_->before[i]);
    }
}

SignalBridge::~SignalBridge()
{
    if (!isListening())
        return;
    // Before the pipe closes, or a late signal would write to a descriptor that is gone or reused.
    for (std::size_t i = 0; i < watch_->numbers.size(); ++i)
        ::sigaction(watch_->numbers[i], &watch_->before[i], nullptr);
    watch_->notifier.reset();
    closePipe();
}

bool SignalBridge::isListening() const
{
    return watch_->notifier != nullptr;
}
