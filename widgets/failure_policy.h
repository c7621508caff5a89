// What each kind of failure does, the same in both windows.
//
// - Opening a link: a failure shows the window's own error box ("Não foi possível abrir ...") and
//   nothing else; the link is left as it was.
// - Closing a link: a failure is swallowed. The link releases its device or socket whatever went
//   wrong, and nothing is left that the user could act on.
// - Everything else (a send, a reply that does not convert, a link's error event): the failure
//   leaves the handler and travels up to the event guard, which shows the failure report.
#pragma once

#include "widgets/error_box.h"
#include "widgets/message_presenter.h"

#include <QString>

#include <exception>

namespace FailurePolicy {

template <typename Open>
void openOrShowErrorBox(MessagePresenter &presenter, const QString &boxText, Open &&open)
{
    try {
        open();
    } catch (const std::exception &) {
        showErrorBox(presenter, boxText);
    }
}

template <typename Close> void closeQuietly(Close &&close) noexcept
{
    try {
        close();
    } catch (...) {
        // The link is released all the same; there is nothing to tell the user.
    }
}

} // namespace FailurePolicy
