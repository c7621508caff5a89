#include "app/taskbar_owner.h"

#include "core/app_identity.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
HWND handleOf(QWidget &widget)
{
    return reinterpret_cast<HWND>(widget.winId());
}

bool isTopLevel(HWND window)
{
    return GetAncestor(window, GA_PARENT) == GetDesktopWindow() &&
           !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD);
}

// A window of the program the user sees and works in: shown, not minimised, owned by the owner.
bool isShownWindowOf(HWND window, HWND owner)
{
    return window && window != owner && IsWindowVisible(window) && !IsIconic(window) &&
           GetAncestor(window, GA_ROOTOWNER) == owner;
}
#endif

// The program's own windows the user works in: not the owner, no popup or tooltip.
bool isWorkWindow(const QWidget *window, const QWidget *owner)
{
    return window != owner && window->isWindow() && window->windowType() != Qt::Popup &&
           window->windowType() != Qt::ToolTip;
}

} // namespace

TaskbarOwner::TaskbarOwner() : owner_(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    owner_.setObjectName(QStringLiteral("TaskbarOwner"));
    owner_.setWindowTitle(AppIdentity::title());
    owner_.setAttribute(Qt::WA_ShowWithoutActivating);
    // Shown, as a taskbar button needs, but nowhere on any screen.
    owner_.setGeometry(-32000, -32000, 1, 1);
    owner_.show();
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

TaskbarOwner::~TaskbarOwner()
{
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
}

void TaskbarOwner::bringProgramForward()
{
    // Whatever was minimised comes back first, each window as it was.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (isWorkWindow(window, &owner_) && window->isVisible() && window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    QWidget *target = QApplication::activeModalWidget();
    if (!target || !target->isVisible())
        target = lastActive_;
    if (!target || !target->isVisible()) {
        // The window last worked in is gone (the settings window closed): the first shown.
        target = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (isWorkWindow(window, &owner_) && window->isVisible()) {
                target = window;
                break;
            }
        }
    }
    if (!target)
        return;
    target->raise();
    target->activateWindow();
}

void TaskbarOwner::minimiseWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (isWorkWindow(window, &owner_) && window->isVisible() && !window->isMinimized())
            window->setWindowState(window->windowState() | Qt::WindowMinimized);
    }
}

void TaskbarOwner::minimiseProgram()
{
#ifdef Q_OS_WIN
    // The owner carries the button, so the program is down exactly while the owner is minimised:
    // the taskbar then sends its next click as a restore, whoever is in front by then.
    const HWND owner = handleOf(owner_);
    if (!IsIconic(owner))
        ShowWindow(owner, SW_MINIMIZE);
#endif
}

bool TaskbarOwner::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result);
#ifdef Q_OS_WIN
    if (eventType != "windows_generic_MSG" || !owner_.testAttribute(Qt::WA_WState_Created))
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    const HWND owner = handleOf(owner_);
    if (msg->hwnd == owner) {
        // The owner minimised (the taskbar's minimise, or ours) takes every window down with it;
        // restored (the taskbar's restore, the task switcher) it brings them back, each as it
        // was, and the window last worked in to the front.
        if (msg->message == WM_SIZE) {
            const bool down = msg->wParam == SIZE_MINIMIZED;
            if (down != down_) {
                down_ = down;
                QTimer::singleShot(0, this, [this, down] {
                    if (down)
                        minimiseWindows();
                    else
                        bringProgramForward();
                });
            }
            return false;
        }
        // Activated by the system while not minimised: a click on the taskbar button (Wine's
        // and Windows' taskbars activate the window of a button not in front), the task
        // switcher, or a window of ours that went. While the user works in a window of the
        // program, the click minimises the program; otherwise its windows come forward.
        if (msg->message == WM_ACTIVATE && LOWORD(msg->wParam) != WA_INACTIVE && !down_ &&
            !IsIconic(owner)) {
            const bool fromShownWindow =
                isShownWindowOf(reinterpret_cast<HWND>(msg->lParam), owner);
            QTimer::singleShot(0, this, [this, fromShownWindow] {
                if (fromShownWindow)
                    minimiseProgram();
                else
                    bringProgramForward();
            });
        }
        return false;
    }
    // A window minimised by the user (its own minimise button, its system menu) takes the whole
    // program down, as a Windows program's main window does with the windows it owns. Seen as
    // the window goes iconic, whoever asked it to.
    if (msg->message == WM_SIZE && msg->wParam == SIZE_MINIMIZED && !down_ &&
        isTopLevel(msg->hwnd)) {
        QTimer::singleShot(0, this, [this] { minimiseProgram(); });
        return false;
    }
    // As a window appears, before the taskbar looks at it. Qt sets each top-level window's owner
    // to its transient parent (none) every time it shows one, so this is done at every show,
    // after Qt's; popups and tooltips, which Qt leaves unowned, get no button either.
    if (msg->message == WM_SHOWWINDOW && msg->wParam && isTopLevel(msg->hwnd) &&
        !GetWindow(msg->hwnd, GW_OWNER))
        SetWindowLongPtrW(msg->hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    return false;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}

bool TaskbarOwner::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowActivate)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // While the program goes down, the windows activated one after another as each minimises
    // are not where the user worked.
    if (widget && widget->isWindow() && widget != &owner_ && !down_)
        lastActive_ = widget;
    return false;
}
