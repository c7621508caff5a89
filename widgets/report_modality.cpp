#include "widgets/report_modality.h"

#include "widgets/input_events.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

namespace {

constexpr char UsableProperty[] = "vbtUsableWhileReportsStand";

bool markedUsable(const QObject *object)
{
    return object && object->property(UsableProperty).toBool();
}

bool isKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::ShortcutOverride || type == QEvent::Shortcut;
}

// On the menu bar only the entries of a usable menu take the mouse: hovering or clicking another
// entry would open it (or, for an entry without a menu, act at once).
bool menuBarTakes(const QMenuBar *bar, QEvent *event)
{
    if (isKeyEvent(event->type()))
        return false;
    const auto *mouse = dynamic_cast<const QMouseEvent *>(event);
    if (!mouse)
        return false;
    const QAction *entry = bar->actionAt(mouse->position().toPoint());
    return entry && markedUsable(entry->menu());
}

// A usable menu takes its input, but not the arrow keys that would walk on to the menu bar's
// other entries.
bool menuTakes(const QMenu *menu, QEvent *event)
{
    if (!markedUsable(menu))
        return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        return key != Qt::Key_Left && key != Qt::Key_Right;
    }
    return true;
}

// The box on top takes its input as any modal box does; so do the controls kept usable.
bool takesInput(const QWidget *widget, QEvent *event)
{
    const QWidget *window = widget->window();
    if (window == QApplication::activeModalWidget())
        return true;
    if (const auto *menu = qobject_cast<const QMenu *>(window))
        return menuTakes(menu, event);
    if (const auto *bar = qobject_cast<const QMenuBar *>(widget))
        return menuBarTakes(bar, event);
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        if (markedUsable(w))
            return true;
    }
    return false;
}

// A click on a held-back window brings the report back to the front, where the user can read it.
QWidget *bringReportForward()
{
    QWidget *box = QApplication::activeModalWidget();
    if (box) {
        box->raise();
        box->activateWindow();
    }
    return box;
}

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Enter in a held-back window is meant for the report: after "Fechar", say, the window still has
// the focus, and Enter would otherwise only bring the report forward, needing a second one.
void pressReportsButton(QWidget *box, const QKeyEvent &key)
{
    QKeyEvent again(key.type(), key.key(), key.modifiers(), key.text());
    QCoreApplication::sendEvent(box, &again);
}

} // namespace

ReportModality::ReportModality()
{
    qApp->installEventFilter(this);
}

ReportModality::~ReportModality()
{
    qApp->removeEventFilter(this);
}

void ReportModality::keepUsable(QWidget *control)
{
    control->setProperty(UsableProperty, true);
}

void ReportModality::keepUsable(QMenu *menu)
{
    menu->setProperty(UsableProperty, true);
}

bool ReportModality::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserInput(event->type()) || !watched->isWidgetType())
        return false;
    if (takesInput(static_cast<QWidget *>(watched), event))
        return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        QWidget *box = bringReportForward();
        if (box && isEnter(event))
            pressReportsButton(box, *static_cast<QKeyEvent *>(event));
    }
    return true;
}
