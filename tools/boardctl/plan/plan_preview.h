// --check: what each board of a plan would be sent, link by link, line by line, with the line
// ends spelt out, and nothing sent. A TCP write that the board does not acknowledge is read back,
// and whether it acknowledges is asked first: those lines depend on the board's answers and are
// shown as such.
#pragma once

#include "tools/boardctl/plan/provision_plan.h"

#include <QString>

namespace BoardCtl {

QString previewText(const BoardPlan &board);

} // namespace BoardCtl
