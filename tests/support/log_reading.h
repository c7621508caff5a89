// Reads a traffic log back the way its user reads it: an entry starts at the left edge, and every
// indented line below it (a continuation line, or a further piece of a long line) belongs to it,
// as does an empty line (the log leaves those unindented).
#pragma once

#include "log/log_display.h"

#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

namespace LogReading {

// The document's blocks, one line each, exactly as they stand.
inline QStringList shownLines(const QPlainTextEdit &log)
{
    QStringList lines;
    for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

// Each entry as the lines it is shown in, with the continuation indent taken off.
inline QList<QStringList> shownEntries(const QPlainTextEdit &log)
{
    QList<QStringList> entries;
    for (const QString &line : shownLines(log)) {
        const bool continues = line.isEmpty() || line.startsWith(LogDisplay::ContinuationIndent);
        if (continues && !entries.isEmpty())
            entries.last().append(line.sliced(LogDisplay::ContinuationIndent.size()));
        else
            entries.append(QStringList{line});
    }
    return entries;
}

// The entries' text with their pieces joined back together, for text that holds no line ends.
inline QStringList joinedEntries(const QPlainTextEdit &log)
{
    QStringList joined;
    for (const QStringList &entry : shownEntries(log))
        joined.append(entry.join(QString()));
    return joined;
}

} // namespace LogReading
