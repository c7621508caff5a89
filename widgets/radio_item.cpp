/*
 * Paints the button either wholly through the style or part by part. One style option captures the
 * button's state; the styles picked out by name get it unchanged, while for the others each part
 * works on a copy with its own rectangle from the style. The indicator painter reads only that
 * copy, so the rectangle must be set before it is called.
 */
#include "widgets/radio_item.h"

#include "widgets/frame_shades.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// These draw with the platform's own theme, whatever the palette says, and look wrong with an
// indicator of ours among their controls.
bool drawsThroughThemeEngine(const QStyle *style)
{
    const QString name = style->name();
    return name == u"windowsvista" || name == u"windows11" || name == u"macos";
}

} // namespace

RadioItem::RadioItem(const QString &text, QWidget *parent) : QRadioButton(text, parent) {}

void RadioItem::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (drawsThroughThemeEngine(style())) {
        painter.drawControl(QStyle::CE_RadioButton, option);
        return;
    }
    // The parts a style composes a radio button of, with the indicator ours.
    QStyleOptionButton indicator = option;
    indicator.rect = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    paintIndicator(painter, indicator);
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    painter.drawControl(QStyle::CE_RadioButtonLabel, label);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the part both option types share, such as state and palette; the rectangle
        // that comes with it is the whole button's and is replaced next.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void RadioItem::paintIndicator(QPainter &painter, const QStyleOptionButton &option) const
{
    const QPalette &palette = option.palette;
    const bool enabled = option.state & QStyle::State_Enabled;
    // An inactive window uses the active colours too, so the indicator doesn't change when the
    // window loses activation.
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const QColor face = palette.color(group, QPalette::Window);
    const QColor ink = palette.color(group, QPalette::WindowText);
    // Halfway between face and text stands out from both, in any scheme.
    QColor ring = mixColours(face, ink, enabled ? 0.5 : 0.35);
    // Both flags are needed: focus gained by a mouse click leaves the ring in its ordinary colour.
    if ((option.state & QStyle::State_HasFocus) &&
        (option.state & QStyle::State_KeyboardFocusChange))
        ring = palette.color(group, QPalette::Highlight);
    QColor inside = enabled ? palette.color(group, QPalette::Base) : face;
    if (option.state & QStyle::State_Sunken)
        inside = mixColours(inside, ink, 0.15);

    const QRect &r = option.rect;
    const qreal side = std::min(r.width(), r.height());
    // The largest circle that fits, centred. In a 20 by 13 rectangle the side is 13 and the left
    // offset 3.5; the half survives because side is a qreal.
    const QRectF circle(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side,
                        side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ring, 1.0));
    painter.setBrush(inside);
    // The one-pixel pen straddles its path, so insetting by half a pixel keeps the ring's outer
    // edge within the square.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (option.state & QStyle::State_On) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(group, QPalette::Text));
        // A side of 13 gives a radius of 2.86, a dot not quite 6 pixels across.
        const qreal radius = side * 0.22;
        painter.drawEllipse(circle.center(), radius, radius);
    }
    // The label is drawn next with the same painter and must not inherit this pen, brush or
    // antialiasing.
    painter.restore();
}
