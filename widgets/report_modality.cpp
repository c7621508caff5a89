#include "widgets/report_modality.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The box on top takes its input as any modal box does; so does a menu, the way to "Sair".
bool takesInput(const QWidget *widget)
{
    const QWidget *window = widget->window();
    if (window == QApplication::activeModalWidget())
        return true;
    return qobject_cast<const QMenu *>(window) || qobject_cast<const QMenuBar *>(widget) ||
           qobject_cast<const QMenuBar *>(widget->parentWidget());
}

// A click on a held-back window brings the report back to the front, where the user can read it.
void bringReportForward()
{
    if (QWidget *box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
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

bool ReportModality::eventFilter(QObject *watched, QEvent *event)
{
    if (!isInput(event->type()) || !watched->isWidgetType())
        return false;
    if (takesInput(static_cast<QWidget *>(watched)))
        return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
        bringReportForward();
    return true;
}
