/*
 * Splits UTF-8 bytes into CSV rows, one row per call of next, without decoding the whole text
 * first. next calls readRow, which calls readField for each field, and that passes fields opening
 * with a quote to readQuoted. All of them move the shared position at_, while readRow and
 * readQuoted also advance line_. Scanning by byte works because separators, quotes and line ends
 * are ASCII and never occur inside a multi-byte UTF-8 character.
 */
#include "tools/boardctl/plan/csv_reader.h"

namespace BoardCtl {

namespace {

char separatorOf(QByteArrayView text)
{
    const qsizetype end = text.indexOf('\n');
    const QByteArrayView header = end < 0 ? text : text.first(end);
    return header.contains(';') && !header.contains(',') ? ';' : ',';
}

QByteArrayView withoutMark(QByteArrayView text)
{
    return text.startsWith("\xEF\xBB\xBF") ? text.sliced(3) : text;
}

bool isSkipped(const CsvRow &row)
{
    if (row.fields.size() == 1 && row.fields.front().trimmed().isEmpty())
        return true;
    return !row.fields.isEmpty() && row.fields.front().startsWith(u'#');
}

} // namespace

// separator_ is worked out from text_, so text_ must stay declared before it in the class.
CsvReader::CsvReader(QByteArrayView utf8) : text_(withoutMark(utf8)), separator_(separatorOf(text_))
{
}

bool CsvReader::next(CsvRow &row, QString *error)
{
    while (at_ < text_.size()) {
        // The line is noted before reading, because line ends inside quoted fields move line_ on.
        row = CsvRow{line_, {}};
        if (!readRow(row.fields)) {
            *error = QStringLiteral("line %1: a quoted field is not closed").arg(row.line);
            return false;
        }
        if (!isSkipped(row))
            return true;
    }
    return false;
}

// One row up to its line end; false when a quote is left open.
bool CsvReader::readRow(QStringList &fields)
{
    for (;;) {
        QString field;
        if (!readField(field))
            return false;
        fields << field;
        if (at_ >= text_.size())
            return true;
        // readField stops only at a separator, a line end or the end of the text, so this byte is
        // one of the first two. After a last separator the loop reads once more and adds an empty
        // field.
        const char end = text_[at_++];
        if (end == separator_)
            continue;
        // "\r\n" is taken as one line end; a lone "\r" ends the row too.
        if (end == '\r' && at_ < text_.size() && text_[at_] == '\n')
            ++at_;
        ++line_;
        return true;
    }
}

bool CsvReader::readField(QString &field)
{
    if (at_ < text_.size() && text_[at_] == '"')
        return readQuoted(field);
    const qsizetype start = at_;
    while (at_ < text_.size() && !isFieldEnd(text_[at_]))
        ++at_;
    field = QString::fromUtf8(text_.sliced(start, at_ - start));
    return true;
}

bool CsvReader::readQuoted(QString &field)
{
    ++at_;
    QByteArray bytes;
    while (at_ < text_.size()) {
        const char c = text_[at_++];
        if (c == '"') {
            // A doubled quote stands for one and the field goes on: "a""b" in the text gives a"b.
            if (at_ < text_.size() && text_[at_] == '"') {
                bytes += '"';
                ++at_;
                continue;
            }
            // Anything between the closing quote and the separator belongs to the field.
            while (at_ < text_.size() && !isFieldEnd(text_[at_]))
                bytes += text_[at_++];
            field = QString::fromUtf8(bytes);
            return true;
        }
        if (c == '\n')
            ++line_;
        bytes += c;
    }
    return false;
}

std::optional<QList<CsvRow>> readCsv(const QString &text, QString *error)
{
    // The reader keeps only a view, so the bytes need a variable that lives through the loop.
    const QByteArray utf8 = text.toUtf8();
    CsvReader reader(utf8);
    QList<CsvRow> rows;
    CsvRow row;
    error->clear();
    while (reader.next(row, error))
        rows << row;
    if (!error->isEmpty())
        return std::nullopt;
    return rows;
}

} // namespace BoardCtl
