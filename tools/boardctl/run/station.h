// The station command: one fixture, the plan's boards put in and provisioned one after another.
// For each row the report does not show done it says which board to insert, waits until one
// answers on the fixture (or for Enter with --confirm), refuses one the report shows done
// already (by its MAC), provisions it as provision does, appending its record, shows PASS or
// FAIL, and waits until it is taken out. A board that failed leaves its row to a board put in
// after it. A stop (a signal, as for provision) writes the summary; the next station on the same
// report goes on at the next row not done.
#pragma once

#include "tools/boardctl/cli/cli_options.h"
#include "tools/boardctl/cli/exit_status.h"

namespace BoardCtl {

ExitStatus runStation(const StationInvocation &invocation, const RunSettings &settings);

} // namespace BoardCtl
