#include "app/running_mark.h"

// A POSIX system replaces a running program's files safely (dpkg writes a new file and renames
// it over the old, which lives on for the running program until it ends): nothing to mark.
RunningMark::RunningMark() = default;

RunningMark::~RunningMark() = default;
