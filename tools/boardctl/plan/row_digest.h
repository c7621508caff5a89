// A digest of what a plan's row asks of its board (its links and every step, not where the row
// stands in the plan), kept with the board's record in the report: a resumed run skips a board
// only when the record was made from the row the plan holds now. And one of a whole plan, its
// rows' names and digests in order, which names the plan in its report.
#pragma once

#include "tools/boardctl/plan/provision_plan.h"

#include <QString>

namespace BoardCtl {

// SHA-256 in hexadecimal.
QString rowDigest(const BoardPlan &board);
QString planDigest(const Plan &plan);

} // namespace BoardCtl
