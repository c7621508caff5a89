/*
 * Loads a plan from a file or standard input and gives it to the CSV or the JSON parser. readPlan
 * bounds the size, has planFormatOf choose the format and parsePlan decode and parse, then puts
 * the path before any message that comes back.
 */
#include "tools/boardctl/plan/provision_plan.h"

#include "tools/boardctl/plan/csv_plan.h"
#include "tools/boardctl/plan/json_plan.h"

#include <QFile>

#include <cstdio>
#include <utility>

namespace BoardCtl {

PlanFormat planFormatOf(const QString &path, const QByteArray &content)
{
    if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return PlanFormat::Json;
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return PlanFormat::Csv;
    // White space at the start is skipped, so "\n [" is JSON; empty content counts as CSV.
    const QByteArray start = content.trimmed().left(1);
    return start == "{" || start == "[" ? PlanFormat::Json : PlanFormat::Csv;
}

std::optional<Plan> parsePlan(const QByteArray &content, PlanFormat format, QString *error,
                              bool fixtureLinks)
{
    const auto decoded = decodePlan(content, error);
    if (!decoded)
        return std::nullopt;
    auto plan = format == PlanFormat::Json ? parseJson(decoded->utf8, error, fixtureLinks)
                                           : parseCsv(decoded->utf8, error, fixtureLinks);
    if (plan)
        plan->encoding = decoded->encoding;
    return plan;
}

std::optional<Plan> readPlan(const QString &path, QString *error, bool fixtureLinks)
{
    // A plan is a few lines a board; anything far larger is not one.
    constexpr qint64 MaxPlanBytes = 64 * 1024 * 1024;
    QFile file(path);
    const bool opened = path == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : file.open(QIODevice::ReadOnly);
    if (!opened) {
        *error = QStringLiteral("cannot read the plan %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // A file says how long it is, and is read into a block of that size.
    const bool tooLarge = !file.isSequential() && file.size() > MaxPlanBytes;
    QByteArray content;
    // The one byte extra shows an overrun: a stream longer than 64 MB comes back as 67108865 bytes
    // and is refused below, without being read to its end.
    if (!tooLarge)
        content = file.read(file.isSequential() ? MaxPlanBytes + 1 : file.size() + 1);
    if (tooLarge || content.size() > MaxPlanBytes) {
        *error =
            QStringLiteral("the plan %1 is larger than %2 MB").arg(path).arg(MaxPlanBytes >> 20);
        return std::nullopt;
    }
    const PlanFormat format = planFormatOf(path, content);
    // This empties content, so the format has to be chosen before it.
    auto plan = parsePlan(std::exchange(content, {}), format, error, fixtureLinks);
    if (!plan) {
        *error = path + QStringLiteral(": ") + *error;
        return std::nullopt;
    }
    // A plan that parses but has no rows is an error here, so a caller gets at least one board.
    if (plan->boards.isEmpty()) {
        *error = path + QStringLiteral(": the plan holds no board");
        return std::nullopt;
    }
    return plan;
}

} // namespace BoardCtl
