// Waiting for a thread to be gone from the process, not only from Qt.
//
// On Windows QThread::wait() returns as soon as the thread's Qt part is over, while the thread
// itself is still in the C runtime's and the DLLs' thread exit (winpthreads takes its key lock
// there). A process that ends at that moment has Windows stop the thread where it stands, and
// libstdc++'s own exit then waits for that lock for good: the program has done all its work and
// never ends. A thread watched here is waited for until the system says it has ended.
//
// Elsewhere there is nothing to wait for: a POSIX exit() does not stop the other threads before
// the runtime's own exit has run.
#pragma once

#include <atomic>

class ThreadExitWatch
{
public:
    ThreadExitWatch() = default;
    ~ThreadExitWatch();
    ThreadExitWatch(const ThreadExitWatch &) = delete;
    ThreadExitWatch &operator=(const ThreadExitWatch &) = delete;

    // Called on the thread to be watched, while it runs.
    void watchCurrentThread();
    // Returns once the watched thread has ended; at once when none is watched.
    void waitForExit();

private:
    std::atomic<void *> thread_{nullptr};
};
