// Builders for the controls the windows are made of: each gets its name and its pixel geometry
// in one call, so a form's constructor reads like its layout table.
#pragma once

#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace FormControls {

template <typename Control>
Control *place(Control *control, const char *name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

QFrame *raisedPanel(QWidget *parent, const char *name, int left, int top, int width, int height);
QPushButton *button(QWidget *parent, const char *name, const QString &caption, int left, int top,
                    int width, int height, bool enabled);
// Labels size themselves to their text: the stored width is what the text took where the window
// was laid out, so a wider substitute font must not cut the caption off.
QLabel *label(QWidget *parent, const char *name, const QString &caption, int left, int top,
              int width, int height);
// A check box keeps the width it is given; a caption too wide for it is set narrower.
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, int left, int top,
                    int width, int height);
// After a container's controls are placed: a label that grew to its caption is kept clear of the
// control beside it, within the space the layout leaves; a label's or check box's caption that
// still does not fit its control is set a little narrower (the font's stretch) until it does.
void fitCaptions(QWidget *container);
// Where a face reports less ascent or descent than its letters ink (Wine's Tahoma at a display
// scale other than 100 %), a label's own edge would cut its accents or descenders: the label grows
// by the overhang, its text staying where it was drawn. Labels the builders make get this.
void keepLettersInside(QLabel *label);
// Edits take text of any length: a value the board or the user gives is never cut short.
QLineEdit *edit(QWidget *parent, const char *name, const QString &text, int left, int top,
                int width, int height);
// Lifts the toolkit's default limit of 32,767 characters from an edit made elsewhere (a combo
// box's own edit).
void takeAnyLength(QLineEdit *edit);

} // namespace FormControls
