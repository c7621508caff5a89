// Start-up of a program on a real X server: from the start of its process until its first
// top-level window is mapped, until that window's first frame reaches the server (its first
// damage), and its peak resident memory once it is up.
//
// Usage: vbt-bench-startup SETTLE_MS PROGRAM [ARGUMENTS...]
// Prints "map_ms=… paint_ms=… peak_rss_kb=…"; the program is ended with SIGTERM afterwards. The
// program finds the steady clock's time of its start in VBT_STARTUP_TIMING (nanoseconds), for a
// program that reports its own steps against it; whatever it prints goes through.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long peakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

// Waits for an X event up to the deadline; false when none came in time.
bool nextEvent(Display *display, XEvent *event, Clock::time_point deadline)
{
    while (!XPending(display)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watch{ConnectionNumber(display), POLLIN, 0};
        ::poll(&watch, 1, int(left.count()) + 1);
    }
    XNextEvent(display, event);
    return true;
}

void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

pid_t launch(Display *display, char **command, Clock::time_point start)
{
    const long long startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    const std::string origin = std::to_string(startNs);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ConnectionNumber(display));
        ::setenv("VBT_STARTUP_TIMING", origin.c_str(), 1);
        ::execvp(command[0], command);
        std::perror("exec");
        ::_exit(127);
    }
    return pid;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SETTLE_MS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const int settleMs = std::atoi(argv[1]);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "the X server has no Damage\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t pid = launch(display, argv + 2, start);
    XEvent event;
    double mappedMs = -1;
    double paintedMs = -1;
    Window mapped = 0;
    const auto deadline = start + std::chrono::seconds(30);
    while (paintedMs < 0 && nextEvent(display, &event, deadline)) {
        // Without a window manager a top-level window is created and mapped straight on the
        // root; its damage is watched from its creation, before anything can be drawn in it.
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect)
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        if (event.type == MapNotify && !event.xmap.override_redirect && mappedMs < 0) {
            mappedMs = msSince(start);
            mapped = event.xmap.window;
        }
        if (event.type == damageEvent + XDamageNotify && mapped != 0 &&
            reinterpret_cast<XDamageNotifyEvent &>(event).drawable == mapped)
            paintedMs = msSince(start);
    }
    if (mappedMs < 0 || paintedMs < 0) {
        std::fprintf(stderr, "%s did not map and paint a window within 30 s\n", argv[2]);
        stop(pid);
        return 1;
    }
    // What it holds once the first frame is out and the start-up work behind it is done.
    ::usleep(useconds_t(settleMs) * 1000);
    const long peakKb = peakResidentKb(pid);
    stop(pid);
    XCloseDisplay(display);
    std::printf("map_ms=%.2f paint_ms=%.2f peak_rss_kb=%ld\n", mappedMs, paintedMs, peakKb);
    return 0;
}
