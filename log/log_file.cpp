#include "log/log_file.h"

#include "log/log_display.h"
#include "log/log_record.h"

#include <QDateTime>
#include <QSaveFile>

namespace LogFile {

QString stamp(qint64 msecsSinceEpoch)
{
    // With a fixed offset the ISO text ends in that offset, such as "-03:00"; a plain local time
    // would print none.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QByteArray entryLines(qint64 loggedAtMs, QStringView text)
{
    const QString head = stamp(loggedAtMs) + u' ';
    // Line for line as the screen shows it: a block that ends in its line end (a board's CR LF)
    // is followed there by an empty line, and so it is here.
    const QList<QStringView> lines = LogDisplay::linesOf(text);
    QString out;
    out.reserve(text.size() + lines.size() * (head.size() + 1));
    bool first = true;
    for (QStringView line : lines) {
        out.append(head);
        if (!first && !line.isEmpty())
            out.append(LogDisplay::ContinuationIndent);
        out.append(LogDisplay::visibleSymbols(line));
        out.append(u'\n');
        first = false;
    }
    return out.toUtf8();
}

QByteArray droppedNote(qsizetype entries, qint64 newestDroppedAtMs)
{
    const QString note = QStringLiteral(" (%1 entradas anteriores, até este momento, já haviam "
                                        "saído do registro e não estão neste arquivo)\n");
    return (stamp(newestDroppedAtMs) + note.arg(entries)).toUtf8();
}

QByteArray withWindowsLineEnds(const QByteArray &lines)
{
    QByteArray ended;
    ended.reserve(lines.size() + lines.count('\n'));
    for (const char c : lines) {
        if (c == '\n')
            ended.append('\r');
        ended.append(c);
    }
    return ended;
}

namespace {

void writeLines(QSaveFile &file, const QByteArray &lines)
{
#ifdef Q_OS_WIN
    file.write(withWindowsLineEnds(lines));
#else
    file.write(lines);
#endif
}

} // namespace

bool save(const LogRecord &record, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
#ifdef Q_OS_WIN
    file.write(Utf8ByteOrderMark, sizeof Utf8ByteOrderMark - 1);
#endif
    if (record.droppedEntries() > 0)
        writeLines(file, droppedNote(record.droppedEntries(), record.lastDroppedAtMs()));
    record.forEach([&file](qint64 loggedAtMs, const QString &text) {
        writeLines(file, entryLines(loggedAtMs, text));
    });
    // A write that failed on the way makes commit() fail too, and leaves the old file alone.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace LogFile
