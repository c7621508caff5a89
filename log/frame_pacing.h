// Paces a window's repaints to the display's frame rate, without delaying a lone change.
//
// Qt paints a window on the next pass of the event loop after any change, and a status bar
// repaints at once whenever its text changes. A board that answers in tens of microseconds
// would then have the window painted (and sent to the display server) after every reply, which
// costs far more than the reply itself. The window's content still changes at once; only the
// painting is gathered: a frame goes out on the next pass of the event loop, so all that one
// handler changed is painted together, and only when frames keep coming does each wait for its
// slot, at most one per interval.
//
// A click and the reply it brings are two frames a moment apart (the button drawn released,
// then the value the board sent), so two frames may go out at once after a quiet spell; a
// third within the same interval is the start of a burst and waits.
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
    // Frames that may go out back to back after a quiet spell before pacing starts.
    static constexpr int BurstFrames = 2;

    // Watches the window's repaint requests; lives as the window's child.
    explicit FramePacing(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int msUntilFrameAllowed() const;
    void paintHeldFrame();

    QWidget *window_;
    QElapsedTimer clock_;
    // When the frame budget would be whole again (in the clock's milliseconds): each frame
    // moves it one interval on, and a frame may go out while it lies less than a burst ahead.
    qint64 budgetFullAt_ = 0;
    QTimer heldFrame_;
    bool releasing_ = false;
};
