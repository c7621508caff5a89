// Paces a window's repaints to the display's frame rate.
//
// Qt paints a window on the next pass of the event loop after any change, and a status bar
// repaints at once whenever its text changes. A board that answers in tens of microseconds
// would then have the window painted (and sent to the display server) after every reply, which
// costs far more than the reply itself. The window's content still changes at once; only the
// painting is held back, so that at most one frame goes out per interval and the changes in
// between are painted together.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

class FramePacing : public QObject
{
    Q_OBJECT

public:
    // Thirty frames a second: enough for text that scrolls by, and half the cost of sixty.
    static constexpr int FrameIntervalMs = 33;

    // Watches the window's repaint requests; lives as the window's child.
    explicit FramePacing(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintHeldFrame();

    QWidget *window_;
    QElapsedTimer sinceFrame_;
    QTimer heldFrame_;
    bool releasing_ = false;
};
