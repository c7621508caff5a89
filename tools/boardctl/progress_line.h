// The line that shows a provisioning run's progress on a terminal, rewritten in place, at most
// ten times a second; nothing at all when standard error is a file or a pipe, so that a log
// gets only the messages.
#pragma once

#include <QElapsedTimer>
#include <QString>

namespace BoardCtl {

class ProgressLine
{
public:
    explicit ProgressLine(bool enabled) : enabled_(enabled) {}

    void show(int settled, int failed, int running, int total);
    // Takes the line away before the report is printed.
    void clear();

private:
    bool enabled_;
    bool shown_ = false;
    QElapsedTimer sinceShown_;
};

} // namespace BoardCtl
