// The tcp and serial commands: one board, its steps in order, the answers printed as they are
// known once the board is done, and the exit status.
#pragma once

#include "tools/boardctl/cli/cli_options.h"
#include "tools/boardctl/cli/exit_status.h"

namespace BoardCtl {

ExitStatus runTcp(const TcpInvocation &invocation, const RunSettings &settings);
ExitStatus runSerial(const SerialInvocation &invocation, const RunSettings &settings);

} // namespace BoardCtl
