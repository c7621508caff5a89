#include "log/frame_pacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

FramePacing::FramePacing(QWidget *window) : QObject(window), window_(window)
{
    clock_.start();
    heldFrame_.setSingleShot(true);
    heldFrame_.setTimerType(Qt::PreciseTimer);
    connect(&heldFrame_, &QTimer::timeout, this, &FramePacing::paintHeldFrame);
    window_->installEventFilter(this);
}

bool FramePacing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest || releasing_)
        return QObject::eventFilter(watched, event);
    // Every request is held, if only until the next pass of the event loop: the window keeps
    // what needs painting (and asks for no further request) until the held frame asks for it,
    // so a repaint asked for in the middle of a handler also shows what the rest of it changes.
    if (!heldFrame_.isActive())
        heldFrame_.start(msUntilFrameAllowed());
    return true;
}

int FramePacing::msUntilFrameAllowed() const
{
    const qint64 allowedAt = budgetFullAt_ - qint64(BurstFrames - 1) * FrameIntervalMs;
    return int(std::max<qint64>(0, allowedAt - clock_.elapsed()));
}

void FramePacing::paintHeldFrame()
{
    budgetFullAt_ = std::max(budgetFullAt_, clock_.elapsed()) + FrameIntervalMs;
    releasing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
    releasing_ = false;
}
