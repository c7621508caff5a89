// Waiting on a condition with the event loop running as it does in the program: QTest's waits
// nap between turns, which would make a loop of a thousand cycles mostly sleep and would make
// the window look slower to answer than it is.
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

template <typename Condition> bool runUntil(Condition condition, int timeoutMs)
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    check.start(1);
    loop.exec();
    return condition();
}
