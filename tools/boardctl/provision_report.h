// The report of a provisioning run, one board at a time: a line per board (its name, done or
// failed, its attempts and the time of the last, and what was set and verified over which link,
// or the link, step and error it failed at), then a total; or each board as a JSON object.
#pragma once

#include "tools/boardctl/provisioner.h"

#include <QJsonObject>
#include <QString>

namespace BoardCtl {

// The name is padded to nameWidth, so that the lines of one report line up.
QString reportLine(const BoardReport &report, qsizetype nameWidth);
QString summaryLine(int total, int failed);
QJsonObject reportJson(const BoardReport &report);

} // namespace BoardCtl
