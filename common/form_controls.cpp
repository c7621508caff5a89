/*
 * Builds form controls at given positions: each creating function makes its widget under the
 * parent, hands it to place with its name and geometry, and returns it. Labels and check boxes
 * then go through fitToText; panels, buttons and edits skip that step.
 */
#include "form_controls.h"

#include "form_button.h"
#include "raised_panel.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace FormControls {

namespace {

// The width is a minimum: 80 with a size hint of 95 gives 95, so a longer caption is not cut off.
// Runs after place, so that its size is the one that stands.
template <typename Control> Control *fitToText(Control *control, int width, int height)
{
    control->resize(std::max(width, control->sizeHint().width()), height);
    return control;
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
    return fitToText(place(new QLabel(caption, parent), name, left, top, width, height), width,
                     height);
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, int left, int top,
                    int width, int height)
{
    return fitToText(place(new QCheckBox(caption, parent), name, left, top, width, height), width,
                     height);
}

QLineEdit *edit(QWidget *parent, const char *name, const QString &text, int left, int top,
                int width, int height)
{
    auto *control = new QLineEdit(parent);
    // Comes before setText, because QLineEdit cuts text to the maximum length in force.
    takeAnyLength(control);
    control->setText(text);
    return place(control, name, left, top, width, height);
}

void takeAnyLength(QLineEdit *edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
}

} // namespace FormControls
