#include "widgets/form_button.h"

#include <QKeyEvent>

FormButton::FormButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    // Not the dialog machinery's: with it, a dialog would press the focused button for Enter
    // typed anywhere else, and it makes the style draw and size the button as a default one.
    setAutoDefault(false);
}

void FormButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter alone (the keypad's too); with Ctrl, Alt or Shift it stays the window's to handle.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
