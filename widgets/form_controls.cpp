#include "widgets/form_controls.h"

#include "widgets/form_button.h"
#include "widgets/form_fonts.h"
#include "widgets/menu_letters.h"
#include "widgets/raised_panel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace FormControls {

namespace {

// The width a plain label's text takes, as its size hint measures it (the same text layout, no
// frame, margin or indent), from the metrics made once for its font: a size hint asked while the
// window is built would resolve and lay out the label's font there and then.
int labelTextWidth(const QLabel *label)
{
    const QMargins margins = label->contentsMargins();
    return FormFonts::metrics(label->font())
               .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::TextExpandTabs,
                             label->text())
               .width() +
           2 * label->margin() + margins.left() + margins.right();
}

bool isPlainCaption(const QLabel *label)
{
    const bool plainText =
        label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
    return plainText && label->frameWidth() == 0 && label->indent() < 0 && !label->wordWrap() &&
           label->pixmap().isNull() && !label->buddy();
}

int captionWidth(QWidget *control)
{
    if (const auto *plain = qobject_cast<QLabel *>(control); plain && isPlainCaption(plain))
        return labelTextWidth(plain);
    return control->sizeHint().width();
}

template <typename Control> Control *fitToText(Control *control, int width, int height)
{
    control->resize(std::max(width, captionWidth(control)), height);
    return control;
}

// Between a caption and the control beside it, at the least.
constexpr int CaptionGap = 4;
// Set narrower than this, a caption would read worse than one that runs on.
constexpr int NarrowestStretch = 75;
constexpr int StretchStep = 5;

// Whether the caption's letters fit the room the control's style gives them.
bool captionFits(QWidget *control)
{
    auto *box = qobject_cast<QCheckBox *>(control);
    if (!box)
        return captionWidth(control) <= control->width();
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    return box->fontMetrics().horizontalAdvance(box->text()) <= contents.width();
}

// The width the control may take before it reaches the nearest control beside it to the right,
// or the inside of its container's edge.
int roomBeside(const QWidget *control)
{
    const QWidget *container = control->parentWidget();
    const QRect own = control->geometry();
    int right = container->contentsRect().right() + 1;
    for (const QObject *object : container->children()) {
        const auto *other = qobject_cast<const QWidget *>(object);
        if (!other || other == control || other->isWindow())
            continue;
        const QRect at = other->geometry();
        const bool beside =
            at.left() > own.left() && at.top() <= own.bottom() && at.bottom() >= own.top();
        if (beside)
            right = std::min(right, at.left() - CaptionGap);
    }
    return right - own.left();
}

void condenseToFit(QWidget *control)
{
    QFont font = control->font();
    // A raster font (Windows' "MS Sans Serif") has no narrower form: a stretch would only ask the
    // system for a distorted one.
    if (!QFontDatabase::isSmoothlyScalable(QFontInfo(font).family(), QFontInfo(font).styleName()))
        return;
    for (int stretch = QFont::Unstretched - StretchStep;
         !captionFits(control) && stretch >= NarrowestStretch; stretch -= StretchStep) {
        font.setStretch(stretch);
        control->setFont(font);
    }
}

} // namespace

QFrame *raisedPanel(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    return place(new RaisedPanel(parent), name, left, top, width, height);
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int left, int top,
                    int width, int height, bool enabled)
{
    auto *control = place(new FormButton(caption, parent), name, left, top, width, height);
    control->setEnabled(enabled);
    return control;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, int left, int top,
              int width, int height)
{
    QLabel *made = fitToText(place(new QLabel(caption, parent), name, left, top, width, height),
                             width, height);
    keepLettersInside(made);
    return made;
}

void keepLettersInside(QLabel *label)
{
    if (label->wordWrap() || label->text().isEmpty() || !isPlainCaption(label))
        return;
    const QFontMetrics &metrics = FormFonts::metrics(label->font());
    const QRect ink = metrics.tightBoundingRect(label->text());
    const QRect room = label->contentsRect();
    const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
    // Where the label puts the line: at its top, its bottom, or centred.
    int lineTop = room.top() + (room.height() - metrics.height()) / 2;
    if (vertical & Qt::AlignTop)
        lineTop = room.top();
    else if (vertical & Qt::AlignBottom)
        lineTop = room.bottom() + 1 - metrics.height();
    const int baseline = lineTop + metrics.ascent();
    const int over = std::max(0, room.top() - (baseline + ink.top()));
    const int under = std::max(0, baseline + ink.bottom() - room.bottom());
    if (over == 0 && under == 0)
        return;
    const QRect at = label->geometry();
    if (vertical & Qt::AlignTop) {
        // The line stays at the top of the text: the margin above takes the accents.
        label->setContentsMargins(0, over, 0, 0);
        label->setGeometry(at.x(), at.y() - over, at.width(), at.height() + over + under);
    } else if (vertical & Qt::AlignBottom) {
        label->setContentsMargins(0, 0, 0, under);
        label->setGeometry(at.x(), at.y() - over, at.width(), at.height() + over + under);
    } else {
        // Grown alike on both sides, the centre and so the line stay.
        const int both = std::max(over, under);
        label->setGeometry(at.x(), at.y() - both, at.width(), at.height() + 2 * both);
    }
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, int left, int top,
                    int width, int height)
{
    // A check box keeps its stored width: fitCaptions sets a caption that does not fit it
    // narrower instead.
    return place(new QCheckBox(caption, parent), name, left, top, width, height);
}

void fitCaptions(QWidget *container)
{
    for (QObject *object : container->children()) {
        auto *control = qobject_cast<QWidget *>(object);
        if (!qobject_cast<QLabel *>(control) && !qobject_cast<QCheckBox *>(control))
            continue;
        const int room = roomBeside(control);
        if (control->width() > room)
            control->resize(std::max(room, 0), control->height());
        condenseToFit(control);
    }
}

QLineEdit *edit(QWidget *parent, const char *name, const QString &text, int left, int top,
                int width, int height)
{
    auto *control = new QLineEdit(parent);
    takeAnyLength(control);
    MenuLetters::typeNoMenuLetters(control);
    control->setText(text);
    return place(control, name, left, top, width, height);
}

void takeAnyLength(QLineEdit *edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
}

} // namespace FormControls
