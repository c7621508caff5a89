/*
 * Paints a two-tone line across the widget's full width in shades of its current palette, and lets
 * mouse events pass through it.
 */
#include "widgets/bevel.h"

#include "widgets/crisp_edges.h"

#include <QPainter>

Bevel::Bevel(Edge edge, QWidget *parent) : QWidget(parent), edge_(edge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const auto along = edge_ == Edge::Top ? CrispEdges::Along::Top : CrispEdges::Along::Bottom;
    CrispEdges::etchedLine(painter, QRectF(rect()), along, frameShades(palette()));
}
