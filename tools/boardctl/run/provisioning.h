// The provision command: reads and checks the plan (a wrong plan sends nothing and exits 2),
// runs it with a progress line on a terminal, prints the report, and exits 0 when every board
// is done, 1 when any failed.
#pragma once

#include "tools/boardctl/cli/cli_options.h"

namespace BoardCtl {

int runProvisioning(const ProvisionInvocation &invocation, const RunSettings &settings);

} // namespace BoardCtl
