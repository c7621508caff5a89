/*
 * Turns raw traffic into readable text and writes whole lines to the standard streams, log lines
 * to stderr and announcements to stdout, flushing after each so that a reader on a pipe sees it
 * immediately.
 */
#include "tools/boardsim/sim_log.h"

#include <QTime>

#include <cstdio>

namespace BoardSim {

QString spelt(QByteArrayView bytes)
{
    QString text;
    for (char c : bytes) {
        // Plain char may be signed, so the byte is taken as unsigned: 0xE9 then falls to the last
        // branch and prints as \xe9, not as a negative number.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            text += QStringLiteral("\\r");
        else if (c == '\n')
            text += QStringLiteral("\\n");
        else if (c == '\t')
            text += QStringLiteral("\\t");
        else if (c == '\\')
            text += QStringLiteral("\\\\");
        else if (byte >= 0x20 && byte < 0x7F)
            text += QChar(char16_t(byte));
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QChar(u'0'));
    }
    return text;
}

void logLine(const QString &channel, const QString &text)
{
    const QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + u' ' +
                         channel + u' ' + text + u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void announce(const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace BoardSim
