// A push button of the windows. Enter presses it while it has the focus, as Space does, which
// is what hands used to a Windows desktop expect; it never becomes a dialog's default button.
#pragma once

#include <QPushButton>

class FormButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FormButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
