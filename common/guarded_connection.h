// Connects a Qt signal to a handler that runs through the event guard.
//
// The connection has a context object, so it ends when that object does: a window passes itself
// and no handler of a window that is being torn down can run. The handler gets the signal's
// arguments (as many as it takes); whatever it throws ends in the guard, never in Qt's frames.
#pragma once

#include "event_guard.h"

#include <QObject>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace GuardedConnection {

template <typename Handler, typename Arguments, std::size_t... I>
constexpr bool takesLeading(std::index_sequence<I...>)
{
    return std::is_invocable_v<Handler &, std::tuple_element_t<I, Arguments>...>;
}

// Calls the handler with the first N arguments, or with fewer when it takes fewer: a handler of
// clicked() need not take its bool, as with a plain connection.
template <std::size_t N, typename Handler, typename Arguments>
void callWithLeading(Handler &handler, Arguments &arguments)
{
    if constexpr (takesLeading<Handler, Arguments>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            handler(std::get<I>(arguments)...);
        }
        (std::make_index_sequence<N>{});
    } else if constexpr (N > 0) {
        callWithLeading<N - 1>(handler, arguments);
    } else {
        static_assert(N > 0, "the handler cannot be called with the signal's arguments");
    }
}

} // namespace GuardedConnection

template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(EventGuard &guard, Sender *sender, Signal signal,
                                       const QObject *context, Handler handler)
{
    return QObject::connect(
        sender, signal, context,
        [&guard, handler = std::move(handler)](auto &&...arguments) mutable {
            guard.run([&] {
                std::tuple<std::remove_reference_t<decltype(arguments)> &...> all(arguments...);
                GuardedConnection::callWithLeading<sizeof...(arguments)>(handler, all);
            });
        });
}
