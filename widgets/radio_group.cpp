#include "widgets/radio_group.h"

#include "widgets/crisp_edges.h"
#include "widgets/radio_item.h"

#include <QButtonGroup>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, int columns,
                       QWidget *parent)
    : QGroupBox(caption, parent), columns_(columns < 1 ? 1 : columns),
      group_(new QButtonGroup(this))
{
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new RadioItem(items[i], this);
        button->setObjectName(QStringLiteral("item%1").arg(i));
        group_->addButton(button, i);
        buttons_.append(button);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this] { updateTabStop(); });
    updateTabStop();
    arrangeButtons();
}

void RadioGroup::updateTabStop()
{
    // Tab enters the group at its selected item (the first when none is); arrows move within it.
    QAbstractButton *stop = group_->checkedButton();
    if (!stop && !buttons_.isEmpty())
        stop = buttons_.first();
    for (QRadioButton *button : buttons_)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

QStringList RadioGroup::items() const
{
    QStringList texts;
    for (const QRadioButton *button : buttons_)
        texts.append(button->text());
    return texts;
}

int RadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= count())
        return;
    if (index < 0) {
        // An exclusive group refuses to uncheck its last button, so let go of exclusivity briefly.
        if (QAbstractButton *checked = group_->checkedButton()) {
            group_->setExclusive(false);
            checked->setChecked(false);
            group_->setExclusive(true);
        }
        return;
    }
    buttons_[index]->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

void RadioGroup::arrangeButtons()
{
    if (buttons_.isEmpty())
        return;
    // Rows share the height below the caption evenly; columns share the width inside the frame.
    const int captionHeight = fontMetrics().height();
    const int perColumn = (count() + columns_ - 1) / columns_;
    const int buttonWidth = (width() - 10) / columns_;
    const int free = height() - captionHeight - 5;
    const int buttonHeight = free / perColumn;
    const int topMargin = captionHeight + 1 + (free % perColumn) / 2;
    for (int i = 0; i < count(); ++i) {
        const int left = (i / perColumn) * buttonWidth + 8;
        const int top = (i % perColumn) * buttonHeight + topMargin;
        buttons_[i]->setGeometry(left, top, buttonWidth, buttonHeight);
    }
}

QPoint RadioGroup::captionOrigin() const
{
    // On the ascent is where a line of the font's height, centred in that height, stands.
    const QFontMetrics metrics = fontMetrics();
    return {8, std::max(metrics.ascent(), -metrics.tightBoundingRect(title()).top())};
}

void RadioGroup::paintEvent(QPaintEvent *)
{
    // An etched frame whose top edge runs through the middle of the caption, the caption
    // interrupting it: the classic look of a radio group, whatever the widget style. The gap is
    // left out of the line rather than painted over, so the face behind shows as it is.
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int frameTop = metrics.height() / 2;
    const QString text = title();
    const int gapEnd = 8 + metrics.horizontalAdvance(text);
    CrispEdges::etchedFrame(painter, QRectF(0, frameTop, width(), height() - frameTop),
                            frameShades(palette()), 8, gapEnd);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(captionOrigin(), text);
}
