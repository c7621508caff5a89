// Whether the process may open what --jobs boards at once need: a socket and a serial device
// each, beside the program's own (its files, and a wake-up descriptor for each of its few worker
// threads' event loops). The soft limit is raised towards the hard one when it is too
// low; past the hard one the run is refused up front, naming the limit, rather than reporting
// reachable boards as failed for want of a descriptor.
#pragma once

#include <QString>

namespace BoardCtl {

inline constexpr int DescriptorsPerJob = 2;
inline constexpr int DescriptorsOfTheProgram = 64;

// False, with why not, when the jobs do not fit.
bool checkJobLimit(int jobs, QString *error);

} // namespace BoardCtl
