// The report of a provisioning run: a line per board in the plan's order (its name, done or
// failed, its attempts and time, and what was set and verified over which link, or the step
// that failed and why), then a total; or all of it as one JSON object.
#pragma once

#include "provisioner.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace BoardCtl {

QString reportText(const QList<BoardReport> &reports);
QJsonObject reportJson(const QList<BoardReport> &reports);

} // namespace BoardCtl
