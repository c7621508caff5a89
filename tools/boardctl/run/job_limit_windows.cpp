#include "tools/boardctl/run/job_limit.h"

namespace BoardCtl {

// Sockets and handles on Windows have no per-process limit within --jobs' range.
bool checkJobLimit(int, QString *)
{
    return true;
}

} // namespace BoardCtl
