#include "app/running_mark.h"

// dpkg replaces a running program's files safely: nothing to mark.
RunningMark::RunningMark() = default;

RunningMark::~RunningMark() = default;
