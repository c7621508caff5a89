/*
 * Rebuilds the state of an earlier run from its JSON lines. readResumedReport reads the file in
 * chunks, joins the pieces of each line and hands every whole one to ResumeReader::take, which
 * folds it into a single ResumedReport. Lines must be taken in file order, since a later board
 * record replaces or removes what an earlier one set. The byte and line counts are kept by the
 * reading loop, not by take.
 */
#include "tools/boardctl/report/resume_report.h"

#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/report/provision_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace BoardCtl {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1StringView(key)).toString();
}

// Holds the result while the lines come in; the first refusal ends the reading, and the
// half-filled report is then dropped.
class ResumeReader
{
public:
    ResumeReader(const QString &path, QString *error) : path_(path), error_(error) {}

    // One whole line, LF taken off; false refuses the resume.
    bool take(const QByteArray &line, int number)
    {
        QJsonParseError parse{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &parse);
        // The parser's offset counts from 0 and the column from 1. Valid JSON that is not an
        // object, such as [1], is refused at column 1; so is an empty line, through the parser's
        // error.
        if (parse.error != QJsonParseError::NoError || !document.isObject())
            return refuse(number, parse.error == QJsonParseError::NoError ? 1 : parse.offset + 1,
                          parse.error == QJsonParseError::NoError ? QStringLiteral("not an object")
                                                                  : parse.errorString());
        const QJsonObject object = document.object();
        const QJsonValue schema = object.value(QStringLiteral("schema"));
        // A missing, non-numeric or fractional schema turns into -1 and is refused like any other
        // version. This is checked on every line, so records of two schemas cannot mix in one
        // report.
        if (schema.toInt(-1) != ReportSchema)
            return refuse(number, 1,
                          filled(u"a record of schema %1, where this program writes %2",
                                 {schema.isDouble() ? QString::number(schema.toDouble())
                                                    : QStringLiteral("none"),
                                  QString::number(ReportSchema)}));
        const QString type = text(object, "type");
        if (number == 1) {
            if (type != QStringLiteral("plan"))
                return refuse(number, 1,
                              QStringLiteral("no plan line, which every report opens with"));
            report_.plan = text(object, "plan");
            report_.planDigest = text(object, "planDigest");
        }
        if (type != QStringLiteral("board"))
            return true;
        const QString name = text(object, "board");
        const QString outcome = text(object, "outcome");
        // A board that was done and then has a failed record is taken out again, so the last
        // record decides.
        if (outcome == QStringLiteral("done") || outcome == QStringLiteral("skipped"))
            report_.done.insert(name, text(object, "rowDigest"));
        else
            report_.done.remove(name);
        const QString mac = object.value(QStringLiteral("recorded"))
                                .toObject()
                                .value(QStringLiteral("mc"))
                                .toString();
        // Upper case makes one address in two spellings a single entry: aa:01 and AA:01 both
        // become AA:01. Nothing is ever removed from seenMacs, unlike the other two tables.
        if (!mac.isEmpty())
            report_.seenMacs.insert(mac.toUpper());
        // A MAC a board was given counts even when the board then lost it or failed.
        for (const QJsonValue &step : object.value(QStringLiteral("steps")).toArray()) {
            if (step[QStringLiteral("code")].toString() != QStringLiteral("mc"))
                continue;
            for (const char *field : {"value", "expected"}) {
                const QString seen = step[QLatin1StringView(field)].toString();
                if (!seen.isEmpty())
                    report_.seenMacs.insert(seen.toUpper());
            }
        }
        // A done record without a MAC also removes the older entry, so a board never keeps an
        // address its latest done record did not read.
        if (outcome == QStringLiteral("done") && !mac.isEmpty())
            report_.doneMacs.insert(name, mac.toUpper());
        else if (outcome != QStringLiteral("skipped"))
            report_.doneMacs.remove(name);
        return true;
    }

    // Always returns false, so that take can refuse and return in one statement.
    bool refuse(int line, qint64 column, const QString &why)
    {
        *error_ = filled(u"%1:%2:%3: %4: not a report to resume from",
                         {escapedText(path_), QString::number(line), QString::number(column), why});
        return false;
    }

    ResumedReport &report() { return report_; }

private:
    QString path_;
    QString *error_;
    ResumedReport report_;
};

} // namespace

std::optional<ResumedReport> readResumedReport(const ReportHandle &handle, const QString &path,
                                               QString *error)
{
    ResumeReader reader(path, error);
    QByteArray line;
    int number = 0;
    qint64 offset = 0;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = handle.read(offset, chunk.data(), chunk.size(), error);
        if (got < 0) {
            *error = filled(u"cannot read the report %1: %2", {escapedText(path), *error});
            return std::nullopt;
        }
        if (got == 0)
            break;
        qint64 start = 0;
        while (start < got) {
            const qsizetype end = chunk.indexOf('\n', start);
            // The last chunk seldom fills the buffer, and the bytes past got are left from earlier
            // reads. An LF found there does not count, so stop falls back to got.
            const qint64 stop = end < 0 || end >= got ? got : end;
            // Checked before the bytes are added, so line never grows past the bound. A line of
            // exactly 1048576 bytes without its LF still passes; one byte more is refused.
            if (line.size() + (stop - start) > MaxReportLineBytes) {
                reader.refuse(number + 1, 1,
                              filled(u"a line longer than %1 MiB, which no report holds",
                                     {QString::number(MaxReportLineBytes >> 20)}));
                return std::nullopt;
            }
            line.append(chunk.constData() + start, stop - start);
            // No LF in the rest of this chunk: the piece stays in line and the next chunk
            // continues it.
            if (stop == got)
                break;
            ++number;
            if (!reader.take(line, number))
                return std::nullopt;
            // stop is the LF's place in the chunk, so with offset 65536 and stop 99 the whole
            // lines end at byte 65636.
            reader.report().wholeBytes = offset + stop + 1;
            line.clear();
            start = stop + 1;
        }
        offset += got;
    }
    // Bytes left without an LF are never parsed, even if they would be a full record. After three
    // whole lines, tornLine is 4 and lines is 3.
    if (!line.isEmpty())
        reader.report().tornLine = number + 1;
    reader.report().lines = number;
    return reader.report();
}

} // namespace BoardCtl
