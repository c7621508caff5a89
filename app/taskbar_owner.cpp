#include "app/taskbar_owner.h"

#include "core/app_identity.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

TaskbarOwner::TaskbarOwner() : owner_(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    owner_.setObjectName(QStringLiteral("TaskbarOwner"));
    owner_.setWindowTitle(AppIdentity::title());
    owner_.setAttribute(Qt::WA_ShowWithoutActivating);
    // Shown, as a taskbar button needs, but nowhere on any screen.
    owner_.setGeometry(-32000, -32000, 1, 1);
    owner_.show();
    owner_.installEventFilter(this);
    qApp->installEventFilter(this);
}

TaskbarOwner::~TaskbarOwner()
{
    qApp->removeEventFilter(this);
}

void TaskbarOwner::adopt(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (!handle) {
        window->winId();
        handle = window->windowHandle();
    }
    if (handle && !handle->transientParent())
        handle->setTransientParent(owner_.windowHandle());
}

void TaskbarOwner::bringProgramForward()
{
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = lastActive_;
    if (!target || !target->isVisible())
        return;
    target->raise();
    target->activateWindow();
}

bool TaskbarOwner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &owner_) {
        // The button was clicked: the program's own window takes the activation.
        if (event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, &TaskbarOwner::bringProgramForward);
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->isWindow() || widget == &owner_)
        return false;
    // Before the native window is shown: Windows reads the owner when it first shows it.
    if (event->type() == QEvent::Show && !widget->testAttribute(Qt::WA_DontShowOnScreen) &&
        widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
        adopt(widget);
    if (event->type() == QEvent::WindowActivate)
        lastActive_ = widget;
    return false;
}
