/*
 * Converts MAC addresses between text and 48-bit numbers, and uses those numbers to read a block
 * and to find its first unused address. Both ends of a block are inclusive, and parseMacBlock
 * returns only blocks whose first is not above last, which nextFreeMac needs in order to stop.
 */
#include "tools/boardctl/plan/mac_block.h"

#include "tools/boardctl/cli/plain_text.h"

#include <QRegularExpression>

namespace BoardCtl {

namespace {

constexpr quint64 LastMac = (quint64(1) << 48) - 1;

} // namespace

std::optional<quint64> macValue(const QString &text)
{
    // The end is \z because $ would also match before a final line break. Each separator is
    // matched on its own, so ":" and "-" may be mixed.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{2}([:-][0-9A-Fa-f]{2}){5}\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QString hex = text;
    hex.remove(u':').remove(u'-');
    return hex.toULongLong(nullptr, 16);
}

QString macText(quint64 value)
{
    QStringList pairs;
    for (int shift = 40; shift >= 0; shift -= 8)
        pairs << QStringLiteral("%1")
                     .arg(uint((value >> shift) & 0xff), 2, 16, QChar(u'0'))
                     .toUpper();
    return pairs.join(u':');
}

std::optional<MacBlock> parseMacBlock(const QString &text, QString *error)
{
    const auto refuse = [&](const QString &why) {
        *error = filled(u"--mac-block \"%1\": %2", {escapedText(text), why});
        return std::nullopt;
    };
    // A slash decides for the count form. Without one, FIRST must fill exactly 17 characters (12
    // digits and 5 separators), with the dash at index 17.
    const qsizetype slash = text.indexOf(u'/');
    // A MAC may itself be written with "-", so the range's dash is the one after six pairs.
    const qsizetype dash = slash < 0 && text.size() > 17 ? 17 : -1;
    if (slash < 0 && (dash < 0 || text[dash] != u'-'))
        return refuse(QStringLiteral("give FIRST-LAST or FIRST/COUNT, each MAC six hex pairs"));
    const auto first = macValue(text.left(slash >= 0 ? slash : dash).trimmed());
    if (!first)
        return refuse(QStringLiteral("the first MAC is not six hex pairs"));
    MacBlock block{*first, *first};
    if (slash >= 0) {
        bool number = false;
        const quint64 count = text.mid(slash + 1).trimmed().toULongLong(&number);
        if (!number || count == 0)
            return refuse(QStringLiteral("the count is not a number from 1"));
        // Compared by subtraction, because first + count could wrap in 64 bits. From
        // FF:FF:FF:FF:FF:FE a count of 2 passes (1 > 1 is false) and 3 is refused.
        if (count - 1 > LastMac - *first)
            return refuse(QStringLiteral("the block would pass FF:FF:FF:FF:FF:FF"));
        block.last = *first + count - 1;
    } else {
        const auto last = macValue(text.mid(dash + 1).trimmed());
        if (!last)
            return refuse(QStringLiteral("the last MAC is not six hex pairs"));
        if (*last < *first)
            return refuse(QStringLiteral("the last MAC comes before the first"));
        block.last = *last;
    }
    return block;
}

std::optional<quint64> nextFreeMac(const MacBlock &block, const QSet<quint64> &used)
{
    // A block holds at most as many used MACs as the set does: the search ends within them.
    for (quint64 mac = block.first;; ++mac) {
        if (!used.contains(mac))
            return mac;
        // Tested after the lookup, so that the last MAC is offered too.
        if (mac == block.last)
            return std::nullopt;
    }
}

} // namespace BoardCtl
