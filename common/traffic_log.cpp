#include "traffic_log.h"

#include "log_display.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TrafficLog::TrafficLog(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Undo history would keep every line ever received; a log the user clears has no use for it.
    setUndoRedoEnabled(false);
    connect(document(), &QTextDocument::contentsChange, this,
            &TrafficLog::forgetEntriesWhenEmptied);
}

QString TrafficLog::displayText(const QString &text)
{
    return LogDisplay::visibleSymbols(text);
}

void TrafficLog::addLine(const QString &text)
{
    const QStringView entry = text;
    append(&entry, 1);
}

void TrafficLog::setScrollbackLimit(qsizetype lines, qsizetype characters)
{
    scrollbackLines_ = lines;
    scrollbackCharacters_ = characters;
}

void TrafficLog::append(const QStringView *entries, qsizetype count)
{
    LogDisplay::Shown shown;
    std::deque<EntrySize> added;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype start = shown.text.size();
        const qsizetype blocks = LogDisplay::appendEntry(shown, entries[i]);
        added.push_back({blocks, shown.text.size() - start});
    }
    makeRoomFor(shown.blocks, shown.text.size());
    // One edit for the whole batch. appendPlainText keeps the view at the end when it was there,
    // and leaves it where the user scrolled to otherwise; its cost does not grow with the log.
    appendPlainText(shown.text);
    for (const EntrySize &entry : added) {
        entries_.push_back(entry);
        blocks_ += entry.blocks;
        characters_ += entry.characters;
    }
}

void TrafficLog::makeRoomFor(qsizetype blocks, qsizetype characters)
{
    if (blocks_ + blocks <= scrollbackLines_ && characters_ + characters <= scrollbackCharacters_)
        return;
    // Down to seven eighths of the limit, so that the next trim is many lines away.
    const qsizetype keepBlocks = scrollbackLines_ - scrollbackLines_ / 8 - blocks;
    const qsizetype keepCharacters = scrollbackCharacters_ - scrollbackCharacters_ / 8 - characters;
    qsizetype removed = 0;
    while (!entries_.empty() && (blocks_ > keepBlocks || characters_ > keepCharacters)) {
        removed += entries_.front().blocks;
        blocks_ -= entries_.front().blocks;
        characters_ -= entries_.front().characters;
        entries_.pop_front();
    }
    removeTopBlocks(removed);
}

void TrafficLog::removeTopBlocks(qsizetype count)
{
    if (count <= 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    const QTextBlock top = firstVisibleBlock();
    const qsizetype topNumber = top.blockNumber();
    const int lineInTop = bar->value() - top.firstLineNumber();

    QTextDocument *doc = document();
    QTextCursor cursor(doc);
    const QTextBlock firstKept = doc->findBlockByNumber(int(count));
    if (firstKept.isValid())
        cursor.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();

    // The view was told nothing of blocks leaving above it: put it back on the text it showed, or
    // on the new top when that has gone. (At the end, the append that follows takes it there.)
    int line = 0;
    if (topNumber >= count)
        line = doc->findBlockByNumber(int(topNumber - count)).firstLineNumber() + lineInTop;
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(line);
    }
    scrollContentsBy(0, 0); // takes the view to where the bar now stands
}

void TrafficLog::forgetEntriesWhenEmptied()
{
    // Cleared (by a double-click, "Limpar" or the user's own editing): nothing of it is left to
    // trim.
    if (!document()->isEmpty())
        return;
    entries_.clear();
    blocks_ = 0;
    characters_ = 0;
}

void TrafficLog::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick();
}
