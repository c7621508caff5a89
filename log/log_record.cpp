#include "log/log_record.h"

#include <algorithm>
#include <cstring>

namespace {

bool fitsOneByte(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Through a small buffer rather than a converted copy: no allocation an entry. (Appending also
// takes back the room that dropping from the front leaves, so the array does not creep on.)
void appendOneByte(QByteArray &to, QStringView text)
{
    char buffer[4096];
    for (qsizetype done = 0; done < text.size();) {
        const qsizetype count = std::min<qsizetype>(sizeof buffer, text.size() - done);
        for (qsizetype i = 0; i < count; ++i)
            buffer[i] = char(text[done + i].unicode());
        to.append(buffer, count);
        done += count;
    }
}

} // namespace

void LogRecord::append(qint64 loggedAtMs, QStringView text, qsizetype blocks)
{
    const bool wide = !fitsOneByte(text);
    if (wide)
        text_.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    else
        appendOneByte(text_, text);
    items_.push_back({loggedAtMs, quint32(text.size()), quint32(blocks), wide ? 1u : 0u});
    blocks_ += blocks;
    characters_ += text.size();
}

qsizetype LogRecord::dropOldestBeyond(qsizetype blocks, qsizetype characters)
{
    qsizetype droppedBlocks = 0;
    qsizetype droppedBytes = 0;
    while (!items_.empty() && (blocks_ > blocks || characters_ > characters)) {
        const Item &oldest = items_.front();
        droppedBlocks += oldest.blocks;
        droppedBytes += storedBytes(oldest);
        blocks_ -= oldest.blocks;
        characters_ -= oldest.length;
        lastDroppedAtMs_ = oldest.loggedAtMs;
        ++droppedEntries_;
        items_.pop_front();
    }
    // Taking bytes off the front of a byte array moves no memory; what it leaves unused there is
    // taken back by later appends. Only when most of it lies idle is it given back.
    text_.remove(0, droppedBytes);
    if (text_.capacity() > 2 * text_.size() + 65536)
        text_.squeeze();
    return droppedBlocks;
}

void LogRecord::clear()
{
    *this = LogRecord();
}

void LogRecord::forEach(
    const std::function<void(qint64 loggedAtMs, const QString &text)> &visit) const
{
    qsizetype offset = 0;
    for (const Item &item : items_) {
        const char *bytes = text_.constData() + offset;
        QString text;
        if (item.wide) {
            text.resize(item.length);
            std::memcpy(text.data(), bytes, storedBytes(item));
        } else {
            text = QString::fromLatin1(bytes, item.length);
        }
        visit(item.loggedAtMs, text);
        offset += storedBytes(item);
    }
}
