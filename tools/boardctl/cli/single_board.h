// The tcp and serial commands: one board, its steps in order, the answers printed as they are
// known once the board is done, and the exit status.
#pragma once

#include "tools/boardctl/cli/cli_options.h"

namespace BoardCtl {

int runTcp(const TcpInvocation &invocation, const RunSettings &settings);
int runSerial(const SerialInvocation &invocation, const RunSettings &settings);

} // namespace BoardCtl
