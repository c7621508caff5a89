// Rows of a CSV text (RFC 4180): fields in double quotes may hold the separator, quotes (doubled)
// and line ends. The separator is "," or, when the header holds ";" and no ",", ";" (what a
// spreadsheet set to Portuguese writes). A byte order mark, blank lines and lines starting with
// "#" are skipped.
#pragma once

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

// No value, with the reason, for a quoted field left open at the end.
std::optional<QList<CsvRow>> readCsv(const QString &text, QString *error);

} // namespace BoardCtl
