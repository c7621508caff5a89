// Rows of a CSV text (RFC 4180): fields in double quotes may hold the separator, quotes (doubled)
// and line ends. The separator is "," or, when the header holds ";" and no ",", ";" (what a
// spreadsheet set to Portuguese writes). A byte order mark, blank lines and lines starting with
// "#" are skipped.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace BoardCtl {

struct CsvRow
{
    int line; // where the row starts in the text, from 1
    QStringList fields;
};

// Reads the rows one at a time from the UTF-8 bytes, so that a long plan is never held twice, as
// text and as rows. The bytes must outlive the reader.
class CsvReader
{
public:
    explicit CsvReader(QByteArrayView utf8);

    // The next row that is not skipped; false at the end, or when a quoted field is left open
    // (then the error says so).
    bool next(CsvRow &row, QString *error);

private:
    bool readRow(QStringList &fields);
    bool readField(QString &field);
    bool readQuoted(QString &field);
    bool isFieldEnd(char c) const { return c == separator_ || c == '\n' || c == '\r'; }

    QByteArrayView text_;
    char separator_;
    qsizetype at_ = 0;
    int line_ = 1;
};

// No value, with the reason, for a quoted field left open at the end.
std::optional<QList<CsvRow>> readCsv(const QString &text, QString *error);

} // namespace BoardCtl
