#include "tools/boardsim/exit_signals.h"

#include "core/caught_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace BoardSim {

namespace {

// A signal handler may do almost nothing; it hands the signal's number to the loop.
int signalPipe[2] = {-1, -1};

extern "C" void forwardSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

constexpr int Caught[] = {SIGINT, SIGTERM, SIGHUP, SIGUSR1};
struct sigaction before[std::size(Caught)];

// A signal the simulator was started with ignored (under nohup, as a script's background job)
// stays ignored.
void catchSignal(std::size_t i)
{
    struct sigaction action
    {
    };
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    CaughtSignals::catchUnlessIgnored(Caught[i], action, &before[i]);
}

} // namespace

ExitSignals::ExitSignals(QObject *parent) : QObject(parent)
{
    if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { arrived(); });
    std::signal(SIGPIPE, SIG_IGN);
    for (std::size_t i = 0; i < std::size(Caught); ++i)
        catchSignal(i);
}

ExitSignals::~ExitSignals()
{
    for (std::size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], &before[i], nullptr);
}

void ExitSignals::arrived()
{
    char numbers[16];
    const ssize_t n = ::read(signalPipe[0], numbers, sizeof numbers);
    for (ssize_t i = 0; i < n; ++i) {
        if (numbers[i] == SIGUSR1) {
            if (onDropSerial)
                onDropSerial();
        } else if (onStop) {
            onStop();
        }
    }
}

} // namespace BoardSim
