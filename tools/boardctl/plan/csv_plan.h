// A plan read from CSV: the header's columns named and checked (a likely meaning offered for
// one that is none), then each row built into a board, every refusal naming its line and column.
#pragma once

#include "tools/boardctl/plan/provision_plan.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace BoardCtl {

// The text is UTF-8. fixtureLinks: the run gives every row its links.
std::optional<Plan> parseCsv(const QByteArray &text, QString *error, bool fixtureLinks);

} // namespace BoardCtl
