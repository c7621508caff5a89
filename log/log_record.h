// The traffic log's own record of what it was given: each entry whole and as it was logged (the
// real characters, not the symbols the screen shows for controls; a long line in one piece), with
// the moment it was logged and how many blocks it takes on screen, so that the scrollback can
// trim the record and the screen together, entry by entry.
//
// Kept small: one byte a character where the text allows it (what a board sends nearly always
// does), two otherwise, and sixteen bytes of bookkeeping an entry.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <deque>
#include <functional>

class LogRecord
{
public:
    void append(qint64 loggedAtMs, QStringView text, qsizetype blocks);

    // Drops the oldest entries until no more than `blocks` blocks and `characters` characters
    // are left; returns the blocks the dropped entries took.
    qsizetype dropOldestBeyond(qsizetype blocks, qsizetype characters);

    // Forgets everything, the count of dropped entries too.
    void clear();

    qsizetype size() const { return qsizetype(items_.size()); }
    qsizetype blocks() const { return blocks_; }
    qsizetype characters() const { return characters_; }

    // The entries dropped since the record was last cleared, and when the newest of them was
    // logged.
    qsizetype droppedEntries() const { return droppedEntries_; }
    qint64 lastDroppedAtMs() const { return lastDroppedAtMs_; }

    // Calls `visit` with each entry, the oldest first.
    void forEach(const std::function<void(qint64 loggedAtMs, const QString &text)> &visit) const;

private:
    struct Item
    {
        qint64 loggedAtMs;
        quint32 length; // in characters
        quint32 blocks : 31;
        quint32 wide : 1; // stored as UTF-16 rather than one byte a character
    };

    static qsizetype storedBytes(const Item &item) { return qsizetype(item.length) << item.wide; }

    std::deque<Item> items_;
    // The entries' characters one after the other, the oldest first.
    QByteArray text_;
    qsizetype blocks_ = 0;
    qsizetype characters_ = 0;
    qsizetype droppedEntries_ = 0;
    qint64 lastDroppedAtMs_ = 0;
};
