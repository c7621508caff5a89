#include "surface_panel.h"

#include <QMouseEvent>

SurfacePanel::SurfacePanel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void SurfacePanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QFrame::mouseDoubleClickEvent(event);
    // A label passes its clicks on to the panel beneath it; those were aimed at the label.
    if (childAt(event->position().toPoint()) != nullptr)
        return;
    emit surfaceDoubleClicked(event->modifiers());
}
