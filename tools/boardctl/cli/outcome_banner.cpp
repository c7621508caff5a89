/*
 * Builds a station's closing line for a board, with colour and bell decided beforehand by
 * bannerStyle.
 */
#include "tools/boardctl/cli/outcome_banner.h"

#include "tools/boardctl/cli/plain_text.h"

namespace BoardCtl {

BannerStyle bannerStyle(bool terminal, bool noColor)
{
    return BannerStyle{terminal && !noColor, terminal};
}

QString outcomeBanner(const QString &board, bool pass, const QString &reason,
                      const BannerStyle &style)
{
    const QString bar = pass ? QStringLiteral("==========") : QStringLiteral("##########");
    // Outside text is escaped before the colour codes go on, or those would be spelt out too.
    QString text =
        bar + (pass ? QStringLiteral("  PASS  ") : QStringLiteral("  FAIL  ")) + escapedText(board);
    if (!pass && !reason.isEmpty())
        text += QStringLiteral(": ") + escapedText(reason);
    text += QStringLiteral("  ") + bar;
    if (style.colour)
        // Bold on green or on red, reset before the line ends so the next line is plain.
        text = (pass ? QStringLiteral("\x1b[1;30;42m") : QStringLiteral("\x1b[1;37;41m")) + text +
               QStringLiteral("\x1b[0m");
    // The bell follows the colour reset and needs only a terminal, so NO_COLOR does not silence
    // it.
    if (!pass && style.bell)
        text += u'\a';
    return u'\n' + text + QStringLiteral("\n\n");
}

} // namespace BoardCtl
