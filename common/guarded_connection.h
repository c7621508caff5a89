// Connects a Qt signal to a handler that runs through the event guard.
//
// The connection has a context object, so it ends when that object does: a window passes itself
// and no handler of a window that is being torn down can run. The handler gets the signal's
// arguments (as many as it takes); whatever it throws ends in the guard, never in Qt's frames.
#pragma once

#include "event_guard.h"

#include <QObject>

#include <utility>

template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(EventGuard &guard, Sender *sender, Signal signal, const QObject *context,
                                       Handler handler)
{
    return QObject::connect(sender, signal, context,
                            [&guard, handler = std::move(handler)](auto &&...arguments) {
                                guard.run([&] { handler(std::forward<decltype(arguments)>(arguments)...); });
                            });
}
