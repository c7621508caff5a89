// Start-up step timings for the start-up benchmark, printed only when it asks for them.
//
// The benchmark sets VBT_STARTUP_TIMING to the steady clock's time (in nanoseconds) at which it
// started the process; each step then notes how long after that it ended, and one line goes to
// standard error once the first frame of the main window is out:
//   "startup-timing main=… toolkit=… application=… console=… about=… settings=… show=… paint=…
//    frame=…"
// (milliseconds since the process was started: main() entered, QApplication made, the program's
// identity and translations set, each window made, the main window shown, its first paint begun,
// that frame sent). Without the variable every call returns at once.
#pragma once

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace StartupTiming {

struct State
{
    bool enabled = false;
    long long originNs = 0;
    QByteArray line = "startup-timing";
};

inline State &state()
{
    static State timing = [] {
        State fresh;
        const QByteArray origin = qgetenv("VBT_STARTUP_TIMING");
        fresh.originNs = origin.toLongLong(&fresh.enabled);
        return fresh;
    }();
    return timing;
}

// Notes that the step has ended.
inline void mark(const char *step)
{
    State &timing = state();
    if (!timing.enabled)
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    timing.line += ' ' + QByteArray(step) + '=' +
                   QByteArray::number(double(ns - timing.originNs) / 1e6, 'f', 2);
}

// Notes the window's first paint and, on the next pass of the event loop (once the frame has
// gone to the display), prints the line.
inline void reportAfterFirstPaint(QWidget *window)
{
    if (!state().enabled)
        return;
    class FirstPaint : public QObject
    {
    public:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::Paint || done_)
                return QObject::eventFilter(watched, event);
            done_ = true;
            mark("paint");
            QTimer::singleShot(0, this, [this] {
                mark("frame");
                std::fprintf(stderr, "%s\n", state().line.constData());
                deleteLater();
            });
            return QObject::eventFilter(watched, event);
        }

    private:
        bool done_ = false;
    };
    auto *watch = new FirstPaint;
    watch->setParent(window);
    // Any widget's paint is the window's: the first one to be painted starts the frame.
    for (QWidget *widget : window->findChildren<QWidget *>())
        widget->installEventFilter(watch);
    window->installEventFilter(watch);
}

} // namespace StartupTiming
