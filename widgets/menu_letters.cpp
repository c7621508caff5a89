#include "widgets/menu_letters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace MenuLetters {

namespace {

class MenuLetterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !isMenuLetter(*static_cast<QKeyEvent *>(event)))
            return false;
        // Ignored, the key goes on to the edit's parents as any key an edit does not take.
        event->ignore();
        return true;
    }
};

} // namespace

bool isMenuLetter(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers held = key.modifiers();
    return held.testFlag(Qt::AltModifier) && !held.testFlag(Qt::ControlModifier) &&
           !key.text().isEmpty() && key.text().front().isPrint();
}

void typeNoMenuLetters(QWidget *edit)
{
    edit->installEventFilter(new MenuLetterFilter(edit));
}

} // namespace MenuLetters
