/*
 * Draws a two-pixel line, dark above light, along the widget's top or bottom; mouse events pass
 * through it.
 */
#include "bevel.h"

#include <QPainter>

Bevel::Bevel(Edge edge, QWidget *parent) : QWidget(parent), edge_(edge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // At height 20 the bottom line takes rows 18 and 19.
    const int y = edge_ == Edge::Top ? 0 : height() - 2;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, y, width() - 1, y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, y + 1, width() - 1, y + 1);
}
