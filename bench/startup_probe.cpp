// Start-up of a program on a real X server: from the start of its process until its first
// top-level window is mapped, and its peak resident memory once it is up.
//
// Usage: vbt-bench-startup SETTLE_MS PROGRAM [ARGUMENTS...]
// Prints "map_ms=… peak_rss_kb=…". The program is ended with SIGTERM afterwards.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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
        ::poll(&watch, 1, int(left.count()));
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
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ConnectionNumber(display));
        ::execvp(argv[2], argv + 2);
        std::perror("exec");
        ::_exit(127);
    }
    XEvent event;
    double mappedMs = -1;
    const auto deadline = start + std::chrono::seconds(30);
    while (mappedMs < 0 && nextEvent(display, &event, deadline)) {
        // Without a window manager a top-level window is mapped straight on the root.
        if (event.type == MapNotify && !event.xmap.override_redirect)
            mappedMs = msSince(start);
    }
    if (mappedMs < 0) {
        std::fprintf(stderr, "%s mapped no window within 30 s\n", argv[2]);
        stop(pid);
        return 1;
    }
    // What it holds once the first frame is out and the start-up work behind it is done.
    ::usleep(useconds_t(settleMs) * 1000);
    const long peakKb = peakResidentKb(pid);
    stop(pid);
    XCloseDisplay(display);
    std::printf("map_ms=%.2f peak_rss_kb=%ld\n", mappedMs, peakKb);
    return 0;
}
