#include "tools/boardctl/run/progress_line.h"

#include "tools/boardctl/cli/console_output.h"

namespace BoardCtl {

namespace {

constexpr int IntervalMs = 100;
// Back to the start of the line and everything after the cursor erased.
const QString EraseLine = QStringLiteral("\r\x1b[K");

} // namespace

ProgressLine::ProgressLine(bool enabled)
    : ProgressLine(enabled,
                   enabled && errorStreamTakesEscapes() ? Rewrite::Escapes : Rewrite::Blanks,
                   printErr)
{
}

ProgressLine::ProgressLine(bool enabled, Rewrite rewrite, Writer write)
    : enabled_(enabled), rewrite_(rewrite), write_(std::move(write))
{
}

void ProgressLine::draw(const QString &line)
{
    if (rewrite_ == Rewrite::Escapes) {
        write_(EraseLine + line);
    } else {
        // Blanks over the rest of a longer line shown before; the cursor may stay after them.
        write_(u'\r' + line.leftJustified(shownLength_, u' '));
    }
    shownLength_ = line.size();
}

void ProgressLine::show(int settled, int failed, int running, int total)
{
    if (!enabled_)
        return;
    const bool last = settled == total;
    if (shown_ && !last && sinceShown_.isValid() && sinceShown_.elapsed() < IntervalMs)
        return;
    sinceShown_.start();
    shown_ = true;
    draw(QStringLiteral("provisioning: %1 of %2 boards finished, %3 failed, %4 running")
             .arg(settled)
             .arg(total)
             .arg(failed)
             .arg(running));
}

void ProgressLine::clear()
{
    if (enabled_ && shown_) {
        if (rewrite_ == Rewrite::Escapes)
            write_(EraseLine);
        else
            write_(u'\r' + QString(shownLength_, u' ') + u'\r');
    }
    shown_ = false;
    shownLength_ = 0;
}

} // namespace BoardCtl
