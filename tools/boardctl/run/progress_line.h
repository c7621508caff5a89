// The line that shows a provisioning run's progress on a terminal, rewritten in place, at most
// ten times a second; nothing at all when standard error is a file or a pipe, so that a log
// gets only the messages. A terminal that takes escape sequences has the line erased with one;
// any other (an older Windows console) gets a carriage return and blanks over what was longer.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace BoardCtl {

class ProgressLine
{
public:
    enum class Rewrite
    {
        Escapes,
        Blanks
    };
    using Writer = std::function<void(const QString &)>;

    // On standard error, rewritten the way its terminal can.
    explicit ProgressLine(bool enabled);
    ProgressLine(bool enabled, Rewrite rewrite, Writer write);

    void show(int settled, int failed, int running, int total);
    // Takes the line away before the report is printed.
    void clear();

private:
    void draw(const QString &line);

    bool enabled_;
    Rewrite rewrite_;
    Writer write_;
    bool shown_ = false;
    qsizetype shownLength_ = 0;
    QElapsedTimer sinceShown_;
};

} // namespace BoardCtl
