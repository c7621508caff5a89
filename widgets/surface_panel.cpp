#include "widgets/surface_panel.h"

#include <QMouseEvent>

SurfacePanel::SurfacePanel(QWidget *parent) : RaisedPanel(parent) {}

void SurfacePanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    RaisedPanel::mouseDoubleClickEvent(event);
    // A label passes its clicks on to the panel beneath it; those were aimed at the label.
    if (childAt(event->position().toPoint()) != nullptr)
        return;
    emit surfaceDoubleClicked(event->modifiers());
}
