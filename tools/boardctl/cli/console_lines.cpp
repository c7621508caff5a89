/*
 * Reads standard input on a detached thread, so that the blocking read does not hold up the event
 * loop, and reports through onLine: true for each finished line, whose text is discarded, and
 * false once when input ends.
 */
#include "tools/boardctl/cli/console_lines.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstdio>
#include <thread>

namespace BoardCtl {

ConsoleLines::ConsoleLines(QObject *parent) : QObject(parent) {}

void ConsoleLines::start()
{
    if (started_)
        return;
    started_ = true;
    QPointer<ConsoleLines> self(this);
    std::thread([self] {
        for (;;) {
            int c;
            while ((c = std::getchar()) != EOF && c != '\n') {
            }
            const bool line = c == '\n';
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, line] {
                    // The object may have been destroyed while this call was queued, which the
                    // QPointer shows as null.
                    if (self && self->onLine)
                        self->onLine(line);
                },
                Qt::QueuedConnection);
            if (!line)
                return;
        }
    }).detach();
}

} // namespace BoardCtl
