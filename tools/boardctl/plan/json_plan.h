// A plan read from JSON: a board at a time where the text is of the plain shape, else as one
// document; duplicate keys refused first, then the first board that is wrong, named with the line
// its object starts on.
#pragma once

#include "tools/boardctl/plan/provision_plan.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace BoardCtl {

// The text is UTF-8. fixtureLinks: the run gives every row its links.
std::optional<Plan> parseJson(const QByteArray &content, QString *error, bool fixtureLinks);

} // namespace BoardCtl
