#include "tools/boardctl/run/job_limit.h"

#include <sys/resource.h>

namespace BoardCtl {

bool checkJobLimit(int jobs, QString *error)
{
    const rlim_t needed = rlim_t(jobs) * DescriptorsPerJob + DescriptorsOfTheProgram;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= needed)
        return true;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= needed) {
        limit.rlim_cur = needed;
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0)
            return true;
    }
    const rlim_t most = limit.rlim_max == RLIM_INFINITY ? limit.rlim_cur : limit.rlim_max;
    const rlim_t fitting =
        most > DescriptorsOfTheProgram ? (most - DescriptorsOfTheProgram) / DescriptorsPerJob : 0;
    *error = QStringLiteral("--jobs %1 needs about %2 open files, and this process may have %3 "
                            "(ulimit -n); at most --jobs %4 fits")
                 .arg(jobs)
                 .arg(qulonglong(needed))
                 .arg(qulonglong(most))
                 .arg(qulonglong(fitting));
    return false;
}

} // namespace BoardCtl
