// Which boards an earlier report shows done, for --resume: every board line whose outcome is
// "done", or "skipped" because a report before that one showed it done. A later line of the same
// board counts over an earlier one (a report written again by a resumed run holds both), and a
// line cut short by the end of the earlier run is left out.
#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace BoardCtl {

std::optional<QSet<QString>> readDoneBoards(const QString &path, QString *error);

} // namespace BoardCtl
