/*
 * Sends pointer input through XTest and times the window's repaints, over one X connection that
 * the constructor opens and the other methods share. nextDamage is the single reader of its
 * events; waitForDamage and waitForQuiet both loop on it, so a rectangle one of them takes is gone
 * for the other. Deadlines are absolute microseconds of Bench::nowUs(), while timeouts come in as
 * milliseconds.
 */
#include "bench/x_probe.h"

#include "bench/bench_stats.h"

#include <poll.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>

// Last: Xlib's macros (None, Bool, Status ...) would otherwise clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

namespace {

Display *displayOf(void *display)
{
    return static_cast<Display *>(display);
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "x probe: %s\n", what);
    std::exit(1);
}

} // namespace

XProbe::XProbe(unsigned long window) : window_(window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        fail("no X display");
    display_ = display;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        fail("the X server has no XTest");
    if (!XDamageQueryExtension(display, &damageEventBase_, &error))
        fail("the X server has no Damage");
    XDamageQueryVersion(display, &major, &minor);
    // Raw rectangles arrive for each drawing without the damage having to be subtracted in
    // between.
    damage_ = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
}

XProbe::~XProbe()
{
    Display *display = displayOf(display_);
    XDamageDestroy(display, damage_);
    XCloseDisplay(display);
}

void XProbe::moveTo(QPoint global)
{
    Display *display = displayOf(display_);
    XTestFakeMotionEvent(display, DefaultScreen(display), global.x(), global.y(), CurrentTime);
    // The round trip has the server take the motion before a later press is sent.
    XSync(display, False);
}

void XProbe::press()
{
    Display *display = displayOf(display_);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
}

double XProbe::release()
{
    Display *display = displayOf(display_);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Flushed without waiting for an answer, so no round trip is counted in the returned time.
    XFlush(display);
    return Bench::nowUs();
}

QRect XProbe::nextDamage(double deadlineUs)
{
    Display *display = displayOf(display_);
    for (;;) {
        // Xlib's own queue is emptied first: events already read from the socket would not wake
        // the poll below.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damageEventBase_ + XDamageNotify)
                continue;
            const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
            if (damage.drawable != window_)
                continue;
            return QRect(damage.area.x, damage.area.y, damage.area.width, damage.area.height);
        }
        const double left = deadlineUs - Bench::nowUs();
        if (left <= 0)
            return {};
        // Rounded up: with 400 us left, int(0.4) is 0 and poll would spin instead of sleeping.
        pollfd watch{ConnectionNumber(display), POLLIN, 0};
        ::poll(&watch, 1, int(left / 1000) + 1);
    }
}

double XProbe::waitForDamage(const QRect &area, const std::function<bool()> &ready, int timeoutMs)
{
    const double deadline = Bench::nowUs() + timeoutMs * 1000.0;
    for (;;) {
        const QRect damaged = nextDamage(deadline);
        if (damaged.isEmpty())
            return -1;
        // Taken before ready() runs, so its cost stays out of the result.
        const double at = Bench::nowUs();
        if (damaged.intersects(area) && ready())
            return at;
    }
}

void XProbe::waitForQuiet(int quietMs, int timeoutMs)
{
    const double end = Bench::nowUs() + timeoutMs * 1000.0;
    while (Bench::nowUs() < end) {
        // Each rectangle restarts the quiet period, cut off at the end: with 50 ms quiet and a 200
        // ms timeout, damage at 180 ms leaves 20 ms to wait.
        if (nextDamage(std::min(end, Bench::nowUs() + quietMs * 1000.0)).isEmpty())
            return;
    }
}
