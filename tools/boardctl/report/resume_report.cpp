#include "tools/boardctl/report/resume_report.h"

#include "tools/boardctl/report/provision_report.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace BoardCtl {

std::optional<QSet<QString>> readDoneBoards(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the report %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QSet<QString> done;
    bool any = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value(QStringLiteral("schema")).toInt() != ReportSchema)
            continue;
        any = true;
        if (object.value(QStringLiteral("type")).toString() != QStringLiteral("board"))
            continue;
        const QString name = object.value(QStringLiteral("board")).toString();
        const QString outcome = object.value(QStringLiteral("outcome")).toString();
        if (outcome == QStringLiteral("done") || outcome == QStringLiteral("skipped"))
            done.insert(name);
        else
            done.remove(name);
    }
    if (!any) {
        *error = QStringLiteral("%1 is not a velmora-boardctl report (--report)").arg(path);
        return std::nullopt;
    }
    return done;
}

} // namespace BoardCtl
