// Connects a Qt signal to a handler that runs through the event guard.
//
// The connection has a context object, so it ends when that object does: a window passes itself
// and no handler of a window that is being torn down can run. The handler gets the signal's
// arguments (as many as it takes, from the first); whatever it throws ends in the guard, never in
// Qt's frames.
#pragma once

#include "core/event_guard.h"

#include <QObject>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace GuardedConnection {

template <typename Handler, typename Arguments, std::size_t... Index>
constexpr bool takesFirst(std::index_sequence<Index...>)
{
    return std::is_invocable_v<Handler &, std::tuple_element_t<Index, Arguments>...>;
}

// Calls the handler with the first `Count` arguments, or fewer when it takes fewer.
template <std::size_t Count, typename Handler, typename Arguments>
void callWithLeading(Handler &handler, Arguments &arguments)
{
    if constexpr (takesFirst<Handler, Arguments>(std::make_index_sequence<Count>())) {
        [&]<std::size_t... Index>(std::index_sequence<Index...>)
        {
            handler(std::get<Index>(arguments)...);
        }
        (std::make_index_sequence<Count>());
    } else {
        static_assert(Count > 0, "the handler takes none of the signal's arguments");
        callWithLeading<Count - 1>(handler, arguments);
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
                auto forwarded =
                    std::forward_as_tuple(std::forward<decltype(arguments)>(arguments)...);
                GuardedConnection::callWithLeading<sizeof...(arguments)>(handler, forwarded);
            });
        });
}
