// Signals as events of the event loop, for the command-line client and the simulator alike.
//
// A signal handler may do next to nothing safely: it writes the signal's number to a pipe, and a
// notifier on the loop's thread reads it and raises onSignal there, where a handler may do what
// it likes. A signal the program was started with ignored stays ignored (CaughtSignals). The
// dispositions found are put back when the bridge goes. One bridge at a time in a program: the
// handler reaches the pipe through a global. POSIX systems only.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>

class SignalBridge
{
public:
    // What a second signal does: raised like the first, or (for a user pressing Ctrl+C again
    // while a run winds down) ends the program at once, inside the handler, with the first
    // one's status (128 + its number).
    enum class Repeat
    {
        Raise,
        ExitAtOnce
    };

    SignalBridge(std::initializer_list<int> signalNumbers, Repeat repeat,
                 std::function<void(int signalNumber)> onSignal);
    ~SignalBridge();
    SignalBridge(const SignalBridge &) = delete;
    SignalBridge &operator=(const SignalBridge &) = delete;

    // False when the system gave no pipe: no signal is caught then.
    bool isListening() const;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};
