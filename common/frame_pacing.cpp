/*
 * Filters the window's UpdateRequest events: one that comes too early is swallowed and starts a
 * one-shot timer, whose timeout sends a fresh request.
 */
#include "frame_pacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

FramePacing::FramePacing(QWidget *window) : QObject(window), window_(window)
{
    heldFrame_.setSingleShot(true);
    heldFrame_.setTimerType(Qt::PreciseTimer);
    connect(&heldFrame_, &QTimer::timeout, this, &FramePacing::paintHeldFrame);
    window_->installEventFilter(this);
}

bool FramePacing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest || releasing_)
        return QObject::eventFilter(watched, event);
    // The first request finds no earlier frame and passes at once; one 10 ms after a frame waits
    // 23 ms.
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : FrameIntervalMs;
    if (since >= FrameIntervalMs) {
        sinceFrame_.start();
        return false;
    }
    // Held back: the window keeps what needs painting (and asks for no further request) until
    // the held frame asks for it.
    if (!heldFrame_.isActive())
        heldFrame_.start(int(FrameIntervalMs - since));
    return true;
}

void FramePacing::paintHeldFrame()
{
    sinceFrame_.start();
    // Lets the request sent below through eventFilter, which would hold it again now that
    // sinceFrame_ has restarted.
    releasing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
    releasing_ = false;
}
