#include "core/thread_exit.h"

#include <windows.h>

ThreadExitWatch::~ThreadExitWatch()
{
    if (void *thread = thread_.exchange(nullptr))
        ::CloseHandle(thread);
}

void ThreadExitWatch::watchCurrentThread()
{
    HANDLE own = nullptr;
    // GetCurrentThread() is a pseudo-handle that means whichever thread uses it: a real one is
    // needed for another thread to wait on.
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &own,
                           SYNCHRONIZE, FALSE, 0))
        return;
    if (void *before = thread_.exchange(own))
        ::CloseHandle(before);
}

void ThreadExitWatch::waitForExit()
{
    void *thread = thread_.exchange(nullptr);
    if (!thread)
        return;
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
}
