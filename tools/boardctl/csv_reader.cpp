/*
 * Splits CSV text into rows by walking one position through it, shared by the row and field
 * readers. A row is built field by field, each field stopping just before the character that ended
 * it, and the row reader consumes that character to decide whether another field follows. The line
 * counter moves with the position, so an unclosed quote can be reported by the line where its row
 * began.
 */
#include "tools/boardctl/csv_reader.h"

namespace BoardCtl {

namespace {

QChar separatorOf(QStringView text)
{
    // Without a line end indexOf gives -1, and left(-1) is the whole text, so a lone header still
    // decides.
    const QStringView header = text.left(text.indexOf(u'\n'));
    return header.contains(u';') && !header.contains(u',') ? u';' : u',';
}

bool isSkipped(const CsvRow &row)
{
    if (row.fields.size() == 1 && row.fields.front().trimmed().isEmpty())
        return true;
    return !row.fields.isEmpty() && row.fields.front().startsWith(u'#');
}

} // namespace

// The reader keeps only a view, so the text must outlive it. The separator is worked out from
// text_, which therefore has to stay declared before separator_.
CsvReader::CsvReader(const QString &text)
    : text_(text.startsWith(QChar(0xFEFF)) ? QStringView(text).mid(1) : QStringView(text)),
      separator_(separatorOf(text_))
{
}

bool CsvReader::next(CsvRow &row, QString *error)
{
    while (at_ < text_.size()) {
        // The line is taken before reading, as a quoted field may move line_ past the row's start.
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
        // Checked after the field is stored: "a," at the end of the text gives "a" and an empty
        // field.
        if (at_ >= text_.size())
            return true;
        const QChar end = text_[at_++];
        if (end == separator_)
            continue;
        // CR LF counts as one line end; taken separately it would add a blank row and an extra
        // line.
        if (end == u'\r' && at_ < text_.size() && text_[at_] == u'\n')
            ++at_;
        ++line_;
        return true;
    }
}

bool CsvReader::readField(QString &field)
{
    if (at_ < text_.size() && text_[at_] == u'"')
        return readQuoted(field);
    const qsizetype start = at_;
    while (at_ < text_.size() && !isFieldEnd(text_[at_]))
        ++at_;
    field = text_.mid(start, at_ - start).toString();
    return true;
}

bool CsvReader::readQuoted(QString &field)
{
    ++at_;
    while (at_ < text_.size()) {
        const QChar c = text_[at_++];
        if (c == u'"') {
            // A doubled quote stands for one: "a""b" in quotes reads as a"b.
            if (at_ < text_.size() && text_[at_] == u'"') {
                field += u'"';
                ++at_;
                continue;
            }
            // Anything between the closing quote and the separator belongs to the field.
            while (at_ < text_.size() && !isFieldEnd(text_[at_]))
                field += text_[at_++];
            return true;
        }
        if (c == u'\n')
            ++line_;
        field += c;
    }
    return false;
}

std::optional<QList<CsvRow>> readCsv(const QString &text, QString *error)
{
    CsvReader reader(text);
    QList<CsvRow> rows;
    CsvRow row;
    // next() returns false both at the end and on failure, and sets the error only on failure, so
    // it must start empty.
    error->clear();
    while (reader.next(row, error))
        rows << row;
    if (!error->isEmpty())
        return std::nullopt;
    return rows;
}

} // namespace BoardCtl
