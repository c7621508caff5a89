/*
 * Redraws one status line on standard error and wipes it again; show and clear share shown_, which
 * tells whether a line may be standing there.
 */
#include "tools/boardctl/progress_line.h"

#include "tools/boardctl/console_output.h"

namespace BoardCtl {

namespace {

constexpr int IntervalMs = 100;
// Back to the start of the line and everything after the cursor erased.
const QString Rewind = QStringLiteral("\r\x1b[K");

} // namespace

void ProgressLine::show(int settled, int failed, int running, int total)
{
    if (!enabled_)
        return;
    const bool last = settled == total;
    // The first line and the final one are drawn at any time. Others within 100 ms of the last
    // drawing are dropped, not kept for later.
    if (shown_ && !last && sinceShown_.isValid() && sinceShown_.elapsed() < IntervalMs)
        return;
    sinceShown_.start();
    shown_ = true;
    printErr(Rewind +
             QStringLiteral("provisioning: %1 of %2 boards finished, %3 failed, %4 running")
                 .arg(settled)
                 .arg(total)
                 .arg(failed)
                 .arg(running));
}

void ProgressLine::clear()
{
    if (enabled_ && shown_)
        printErr(Rewind);
    shown_ = false;
}

} // namespace BoardCtl
