#include "tools/boardctl/csv_reader.h"

namespace BoardCtl {

namespace {

QChar separatorOf(const QString &text)
{
    const QString header = text.left(text.indexOf(u'\n'));
    return header.contains(u';') && !header.contains(u',') ? u';' : u',';
}

bool isSkipped(const CsvRow &row)
{
    if (row.fields.size() == 1 && row.fields.front().trimmed().isEmpty())
        return true;
    return !row.fields.isEmpty() && row.fields.front().startsWith(u'#');
}

class Reader
{
public:
    Reader(const QString &text, QChar separator) : text_(text), separator_(separator) {}

    std::optional<QList<CsvRow>> rows(QString *error)
    {
        QList<CsvRow> rows;
        while (at_ < text_.size()) {
            CsvRow row{line_, {}};
            if (!readRow(row.fields)) {
                *error = QStringLiteral("line %1: a quoted field is not closed").arg(row.line);
                return std::nullopt;
            }
            if (!isSkipped(row))
                rows << row;
        }
        return rows;
    }

private:
    // One row up to its line end; false when a quote is left open.
    bool readRow(QStringList &fields)
    {
        for (;;) {
            QString field;
            if (!readField(field))
                return false;
            fields << field;
            if (at_ >= text_.size())
                return true;
            const QChar end = text_[at_++];
            if (end == separator_)
                continue;
            if (end == u'\r' && at_ < text_.size() && text_[at_] == u'\n')
                ++at_;
            ++line_;
            return true;
        }
    }

    bool readField(QString &field)
    {
        if (at_ < text_.size() && text_[at_] == u'"')
            return readQuoted(field);
        while (at_ < text_.size() && !isFieldEnd(text_[at_]))
            field += text_[at_++];
        return true;
    }

    bool readQuoted(QString &field)
    {
        ++at_;
        while (at_ < text_.size()) {
            const QChar c = text_[at_++];
            if (c == u'"') {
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

    bool isFieldEnd(QChar c) const { return c == separator_ || c == u'\n' || c == u'\r'; }

    const QString &text_;
    QChar separator_;
    qsizetype at_ = 0;
    int line_ = 1;
};

} // namespace

std::optional<QList<CsvRow>> readCsv(const QString &text, QString *error)
{
    const QString body = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return Reader(body, separatorOf(body)).rows(error);
}

} // namespace BoardCtl
