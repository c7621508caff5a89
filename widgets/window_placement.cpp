#include "widgets/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect keptOnWorkArea(const QRect &frame, const QRect &workArea)
{
    QRect kept = frame;
    if (kept.right() > workArea.right())
        kept.moveRight(workArea.right());
    if (kept.bottom() > workArea.bottom())
        kept.moveBottom(workArea.bottom());
    if (kept.left() < workArea.left())
        kept.moveLeft(workArea.left());
    if (kept.top() < workArea.top())
        kept.moveTop(workArea.top());
    return kept;
}

namespace {

// Moves the window so that its frame stands at `frame`.
void moveFrameTo(QWidget *window, const QRect &frame)
{
    // move() places the frame's top left corner of a top-level window.
    window->move(frame.topLeft());
}

} // namespace

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    moveFrameTo(window, keptOnWorkArea(frame, screen->availableGeometry()));
}

void centreOver(QWidget *window, const QWidget *over)
{
    const QScreen *screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(over->frameGeometry().center());
    moveFrameTo(window, keptOnWorkArea(frame, screen->availableGeometry()));
}
