#include "widgets/crisp_edges.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace CrispEdges {

namespace {

// Rounding slack: a logical edge that maps to 4.9999 device pixels is at 5.
constexpr qreal Slack = 1e-3;

// Fills whole device pixels. The painter keeps its transform (resetting it would keep the
// widget's offset and the scale, which the painter applies beneath it); a rectangle of device
// pixels goes back through the inverse transform, and the rasteriser rounds its corners to the
// very pixels it came from.
class DeviceSpace
{
public:
    explicit DeviceSpace(QPainter &painter)
        : painter_(painter), toLogical_(painter.deviceTransform().inverted())
    {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }
    ~DeviceSpace() { painter_.restore(); }
    DeviceSpace(const DeviceSpace &) = delete;
    DeviceSpace &operator=(const DeviceSpace &) = delete;

    void fill(int left, int top, int width, int height, const QColor &colour)
    {
        if (width > 0 && height > 0)
            painter_.fillRect(toLogical_.mapRect(QRectF(left, top, width, height)), colour);
    }

private:
    QPainter &painter_;
    QTransform toLogical_;
};

} // namespace

QRect devicePixels(const QPainter &painter, const QRectF &logical)
{
    const QRectF device = painter.deviceTransform().mapRect(logical);
    const int left = int(std::ceil(device.left() - Slack));
    const int top = int(std::ceil(device.top() - Slack));
    const int right = int(std::floor(device.right() + Slack));
    const int bottom = int(std::floor(device.bottom() + Slack));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int lineWidth(const QPainter &painter)
{
    const qreal scale = painter.deviceTransform().m11();
    return std::max(1, int(std::floor(scale + Slack)));
}

void etchedFrame(QPainter &painter, const QRectF &logical, const FrameShades &shades, qreal gapLeft,
                 qreal gapRight)
{
    const QRect r = devicePixels(painter, logical);
    const int t = lineWidth(painter);
    int gapStart = r.right() + 1;
    int gapEnd = gapStart;
    if (gapRight > gapLeft) {
        // Every pixel the caption touches stays clear of the line.
        const QRectF gap = painter.deviceTransform().mapRect(
            QRectF(gapLeft, logical.top(), gapRight - gapLeft, 1));
        gapStart = int(std::floor(gap.left() + Slack));
        gapEnd = int(std::ceil(gap.right() - Slack));
    }
    DeviceSpace device(painter);
    // Shadow first, then the light outline one line further in, over its corners.
    for (const auto &[offset, colour] : {std::pair{0, shades.shadow}, std::pair{t, shades.light}}) {
        const int left = r.left() + offset;
        const int top = r.top() + offset;
        const int right = r.right() + 1 - t + offset; // exclusive
        const int bottom = r.bottom() + 1 - t + offset;
        device.fill(left, top, std::min(right, gapStart) - left, t, colour);
        device.fill(std::max(left, gapEnd), top, right - std::max(left, gapEnd), t, colour);
        device.fill(left, bottom - t, right - left, t, colour);
        device.fill(left, top, t, bottom - top, colour);
        device.fill(right - t, top, t, bottom - top, colour);
    }
}

void raisedEdge(QPainter &painter, const QRectF &logical, const FrameShades &shades)
{
    const QRect r = devicePixels(painter, logical);
    const int t = lineWidth(painter);
    DeviceSpace device(painter);
    device.fill(r.left(), r.top(), r.width() - t, t, shades.light);
    device.fill(r.left(), r.top(), t, r.height() - t, shades.light);
    device.fill(r.left(), r.bottom() + 1 - t, r.width(), t, shades.shadow);
    device.fill(r.right() + 1 - t, r.top(), t, r.height(), shades.shadow);
}

void etchedLine(QPainter &painter, const QRectF &logical, Along along, const FrameShades &shades)
{
    const QRect r = devicePixels(painter, logical);
    const int t = lineWidth(painter);
    const int top = along == Along::Top ? r.top() : r.bottom() + 1 - 2 * t;
    DeviceSpace device(painter);
    device.fill(r.left(), top, r.width(), t, shades.shadow);
    device.fill(r.left(), top + t, r.width(), t, shades.light);
}

} // namespace CrispEdges
