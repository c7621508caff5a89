// A block of MAC addresses a maker owns (part of its OUI range), given to boards one at a time:
// FIRST-LAST or FIRST/COUNT, each MAC six hex pairs. The next MAC is the lowest of the block
// that no board has been seen with, so a resumed run, or one after a failure, goes on where
// the block stands and never gives one MAC twice.
#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace BoardCtl {

struct MacBlock
{
    quint64 first = 0;
    quint64 last = 0;
    quint64 size() const { return last - first + 1; }
};

std::optional<MacBlock> parseMacBlock(const QString &text, QString *error);

// Six hex pairs, in either case, ":" or "-" between them.
std::optional<quint64> macValue(const QString &text);
QString macText(quint64 value); // "40:D8:55:10:40:0A"

// The lowest MAC of the block that used does not hold; none when the block is used up.
std::optional<quint64> nextFreeMac(const MacBlock &block, const QSet<quint64> &used);

} // namespace BoardCtl
