// Edges drawn on whole device pixels, so that they stay sharp and all there at any scale factor:
// a one-pixel line at a fractional scale would otherwise fall between pixels, be blended away or
// be clipped off at the widget's edge (a group box at 1.5 lost its left border so).
//
// Every function takes a rectangle in the painter's logical coordinates, finds the device pixels
// that lie wholly inside it, and draws lines one device pixel thick per whole multiple of the
// scale (one at 1 and 1.5, two at 2).
#pragma once

#include "widgets/frame_shades.h"

#include <QRect>
#include <QRectF>

class QPainter;

namespace CrispEdges {

// The device pixels wholly inside the logical rectangle, in device coordinates.
QRect devicePixels(const QPainter &painter, const QRectF &logical);
// How many device pixels thick a line of one logical pixel is drawn.
int lineWidth(const QPainter &painter);

// An etched frame: a shadow outline with a light one a line further in and down, as a group
// box has. The top edge leaves out the logical span [gapLeft, gapRight) for a caption.
void etchedFrame(QPainter &painter, const QRectF &logical, const FrameShades &shades,
                 qreal gapLeft = 0, qreal gapRight = 0);

// A raised panel's edge: light at the top and left, shadow at the bottom and right.
void raisedEdge(QPainter &painter, const QRectF &logical, const FrameShades &shades);

// An etched horizontal line, shadow over light, along the top or the bottom of the rectangle.
enum class Along
{
    Top,
    Bottom
};
void etchedLine(QPainter &painter, const QRectF &logical, Along along, const FrameShades &shades);

} // namespace CrispEdges
