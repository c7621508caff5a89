// A second client of the X server beside the program under test, for a thread of the benchmark's
// own: it moves, presses and releases the pointer through XTest as a hand on the mouse would, and
// watches a window's damage through the Damage extension. What it sees is what reached the display
// server, not what the toolkit meant to draw, so a frame the program holds back shows as late.
//
// Qt on X puts each rectangle it flushes into the window with its own request, and the damage is
// reported rectangle by rectangle, so a rectangle that meets an area means that area was painted.
#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class XProbe
{
public:
    // Opens a connection of its own to $DISPLAY and watches the top-level window with this X id.
    // Ends the benchmark when the server has no XTest or no Damage.
    explicit XProbe(unsigned long window);
    ~XProbe();
    XProbe(const XProbe &) = delete;
    XProbe &operator=(const XProbe &) = delete;

    // The pointer to this point of the screen.
    void moveTo(QPoint global);
    void press();
    // Returns when the release went to the server, in Bench::nowUs() time.
    double release();

    // Waits for damage that meets `area` (in the window's coordinates) while `ready()` holds, and
    // returns when it came in Bench::nowUs() time, or -1 after timeoutMs. Damage read before that
    // is dropped.
    double waitForDamage(const QRect &area, const std::function<bool()> &ready, int timeoutMs);
    // Drops damage until none has come for quietMs, for at most timeoutMs.
    void waitForQuiet(int quietMs, int timeoutMs);

private:
    // The next damage rectangle within the time left, or an empty one when none came.
    QRect nextDamage(double deadlineUs);

    void *display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long damage_ = 0;
    int damageEventBase_ = 0;
};
