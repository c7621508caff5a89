// Shows the program's modal boxes. Tests put a recorder in place of the real one.
#pragma once

#include <QString>

class QWidget;

class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    // A modal box with the error icon and an OK button; returns when the user closes it.
    virtual void showError(const QString &caption, const QString &text) = 0;
};

class ModalMessagePresenter : public MessagePresenter
{
public:
    void showError(const QString &caption, const QString &text) override;
};
