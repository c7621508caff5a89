/*
 * Pumps Qt events by polling, so windows can show and paint without a running application loop,
 * and grabs the result into an image file.
 */
#include "tools/render_windows/capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more so that a condition met by the last batch of events counts; it must
    // therefore bear repeated calls.
    return condition();
}

bool saveWindow(QWidget *window, const QDir &folder, const QString &name)
{
    window->show();
    waitFor([window] { return window->isVisible(); });
    QCoreApplication::processEvents();
    const QString path = folder.filePath(name);
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}
