// Whether the windows have a desktop to open on, asked before the toolkit starts: without one, Qt
// stops the program with an abort (status 134) and a paragraph that ends "Reinstalling the
// application may fix this problem.", which sends a technician the wrong way. The program says
// instead, on one line, what it needs and which variable is missing, and ends with status 1.
#pragma once

#include <QString>

namespace DesktopSession {

struct Environment
{
    QString platform;       // QT_QPA_PLATFORM, or the -platform argument; empty for Qt's own choice
    QString display;        // DISPLAY
    QString waylandDisplay; // WAYLAND_DISPLAY
};

Environment current(int argc, char **argv);

// Empty when the environment names a desktop for the platform the toolkit will start, or when
// the platform needs none (offscreen, vnc ...); else the line to print.
QString missing(const Environment &environment);

// missing() for this process; always empty on Windows, which has its desktop whenever a program
// with windows runs.
QString missingHere(int argc, char **argv);

// While it lives, a toolkit that cannot start its platform after all (a DISPLAY naming a display
// that is gone, an X server that refuses) ends the program the same way: one line, with what the
// platform said before it gave up, and status 1.
class StartWatch
{
public:
    StartWatch();
    ~StartWatch();
    StartWatch(const StartWatch &) = delete;
    StartWatch &operator=(const StartWatch &) = delete;
};

} // namespace DesktopSession
