#include "widgets/raised_panel.h"

#include "widgets/accessible_roles.h"
#include "widgets/crisp_edges.h"

#include <QPainter>

RaisedPanel::RaisedPanel(QWidget *parent) : QFrame(parent)
{
    // Described as what it is, so its frame width and contents keep their meaning.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // A panel groups controls; to a screen reader a "frame" would be a window.
    AccessibleRoles::setRole(this, QAccessible::Pane);
}

void RaisedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CrispEdges::raisedEdge(painter, QRectF(rect()), frameShades(palette()));
}
