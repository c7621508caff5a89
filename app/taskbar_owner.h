// On Windows, the one taskbar button the program has: a window titled with the program's title,
// kept out of sight, that owns every other top-level window (the console, the settings window,
// the About dialog, the failure reports, the file dialog). Windows gives owned windows no button
// of their own, so the button reads "VelmoraBoardTool" whatever the console's caption says, and a
// failure report stands under it too. Clicking the button brings the program's window forward.
//
// Chosen over the AppUserModel ID: that only groups buttons, each still captioned with its own
// window's title, and grouping is the user's setting to turn off.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class TaskbarOwner : public QObject
{
    Q_OBJECT

public:
    // Shows the owner window and adopts every top-level window shown from now on.
    TaskbarOwner();
    ~TaskbarOwner() override;

    QWidget *window() { return &owner_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adopt(QWidget *window);
    void bringProgramForward();

    QWidget owner_;
    QPointer<QWidget> lastActive_;
};
