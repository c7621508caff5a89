#include "tools/boardctl/run/job_limit.h"

namespace BoardCtl {

// Sockets and handles on Windows have no per-process limit within --jobs' range.
QString checkJobLimit(int)
{
    return QString();
}

} // namespace BoardCtl
