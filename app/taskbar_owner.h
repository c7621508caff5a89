// On Windows, the one taskbar button the program has: a window titled with the program's title,
// kept out of sight, that owns every other top-level window of the program (the console, the
// settings window, the About dialog, the failure reports, the file dialog, drop-downs, menus and
// tooltips). Windows gives owned windows no button of their own, so the button reads
// "VelmoraBoardTool" whatever the console's caption says, and nothing the program opens adds a
// second one.
//
// The button works the program as a whole, as a button works any program: the program is down
// exactly while the owner is minimised (its windows minimised with it, a window's own minimise
// button taking the whole program down), so a click on the button restores it; one while the
// user works in the program minimises it, and one on the button of a program behind others
// brings its window forward.
//
// The ownership is the window system's alone: Qt is not told (no transient parent), so Qt's own
// modality does not take every window sharing the owner for the family of a window-modal failure
// report and block them all, and the report lets through what it lets through elsewhere.
//
// Chosen over the AppUserModel ID: that only groups buttons, each still captioned with its own
// window's title, and grouping is the user's setting to turn off. Chosen over the console as the
// taskbar window: its button would carry the console's caption, not the program's title.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

class TaskbarOwner : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Shows the owner window and owns every top-level window shown from now on.
    TaskbarOwner();
    ~TaskbarOwner() override;

    QWidget *window() { return &owner_; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bringProgramForward();
    void minimiseProgram();
    void minimiseWindows();

    QWidget owner_;
    QPointer<QWidget> lastActive_;
    bool down_ = false;
};
