// The line a station shows when a board is finished, to be read from across a bench: PASS or
// FAIL in large, the board's name and, on FAIL, why; in colour on a terminal that shows it (and
// never when NO_COLOR is set), with the terminal's bell on FAIL.
#pragma once

#include <QString>

namespace BoardCtl {

struct BannerStyle
{
    bool colour = false;
    bool bell = false;
};

// terminal: standard output is one that acts on escape sequences; noColor: NO_COLOR is set
// (to anything, even nothing: it turns colour off).
BannerStyle bannerStyle(bool terminal, bool noColor);

QString outcomeBanner(const QString &board, bool pass, const QString &reason,
                      const BannerStyle &style);

} // namespace BoardCtl
