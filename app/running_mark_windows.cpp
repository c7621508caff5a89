#include "app/running_mark.h"

#include <windows.h>

// The installer's name for it: a second copy opens the same mutex, which is fine.
RunningMark::RunningMark()
    : handle_(::CreateMutexW(nullptr, FALSE, L"Local\\VelmoraBoardTool.running"))
{
}

RunningMark::~RunningMark()
{
    if (handle_)
        ::CloseHandle(handle_);
}
