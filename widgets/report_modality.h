// Keeps the windows from taking input while a failure report stands, but leaves open the way out
// of the program (the windows' own close, which the window system delivers as a close event, not
// as input, and the console's "Arquivo" menu with its "Sair") and the controls that cut a
// misbehaving link off (each window's "Fechar"): a board that keeps failing can keep reports
// standing for as long as it likes.
#pragma once

#include <QObject>

class QMenu;
class QWidget;

class ReportModality : public QObject
{
public:
    // Holds input back from construction to destruction; nested reports each hold their own.
    ReportModality();
    ~ReportModality() override;

    // A control that goes on taking input while reports stand.
    static void keepUsable(QWidget *control);
    // A menu of the menu bar that goes on opening while reports stand, with every item in it.
    static void keepUsable(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
