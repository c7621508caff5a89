// Runs an entry point's handler so that no exception ever unwinds into a Qt frame.
//
// Every place where Qt calls into the program (a widget signal, a notifier, a timer, a lookup
// result) goes through run(); a failure is handed, as its message text, to the one failure handler
// the application installed. Handlers themselves talk to each other through plain C++ calls, so a
// failure travels through our own frames up to the guard.
#pragma once

#include "protocol/failure.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class EventGuard
{
public:
    using FailureHandler = std::function<void(const QString &message)>;
    using KindedFailureHandler = std::function<void(const QString &message, FailureKind kind)>;

    explicit EventGuard(FailureHandler onFailure)
        : onFailure_([handler = std::move(onFailure)](const QString &message, FailureKind) {
              handler(message);
          })
    {
    }
    explicit EventGuard(KindedFailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

    template <typename Handler> void run(Handler &&handler) noexcept
    {
        try {
            std::forward<Handler>(handler)();
        } catch (const Failure &failure) {
            report(failure.text(), failure.kind());
        } catch (const std::exception &e) {
            report(QString::fromUtf8(e.what()), FailureKind::Other);
        } catch (...) {
            report(QString(), FailureKind::Other);
        }
    }

private:
    void report(const QString &message, FailureKind kind) noexcept
    {
        try {
            onFailure_(message, kind);
        } catch (...) {
            // The failure handler is the last stop; nothing above it may see an exception.
        }
    }

    KindedFailureHandler onFailure_;
};
