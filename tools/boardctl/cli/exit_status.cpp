/*
 * Flushes standard output, then reports whether that or an earlier write failed.
 */
#include "tools/boardctl/cli/exit_status.h"

#include <cstdio>

namespace BoardCtl {

bool outputLost()
{
    return std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
}

} // namespace BoardCtl
