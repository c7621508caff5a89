// What a plan's rows say of one another: two rows with one board name, or on one COM port or TCP
// address, are refused naming both, since the second row would undo the first on the one board;
// unless shared links are allowed, when the rows on one link run one after another. A row named
// by its link alone then takes its place in the plan into its name, so every name stays one
// board's.
#pragma once

#include "tools/boardctl/provision_plan.h"

namespace BoardCtl {

bool checkClashes(Plan &plan, bool allowSharedLinks, QString *error);

// The links a row holds while it runs, as one key each ("COM5", "tcp 127.0.0.1:2051"): rows with
// a key in common never run at the same time.
QStringList linkKeys(const BoardPlan &board);

} // namespace BoardCtl
