#include "raised_panel.h"

#include "crisp_edges.h"

#include <QPainter>

RaisedPanel::RaisedPanel(QWidget *parent) : QFrame(parent)
{
    // Described as what it is, so its frame width and contents keep their meaning.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void RaisedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CrispEdges::raisedEdge(painter, QRectF(rect()), frameShades(palette()));
}
