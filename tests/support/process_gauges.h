// What a load loop measures of this process: open descriptors, heap in use, CPU time, and
// whether the build's own instrumentation makes those figures unreliable.
#pragma once

#include <QDir>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <malloc.h>
#include <time.h>
#endif

#include <cstddef>

namespace ProcessGauges {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool Instrumented = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool Instrumented = true;
#else
inline constexpr bool Instrumented = false;
#endif
#else
inline constexpr bool Instrumented = false;
#endif

// Timing bounds stretch by this much in a sanitizer build, which runs several times slower.
inline constexpr int SlowFactor = Instrumented ? 4 : 1;

#ifdef _WIN32

// Windows' count of the process's handles.
inline int openDescriptors()
{
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return int(count);
}

inline std::size_t heapInUse()
{
    return 0;
}

inline double cpuSeconds()
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto seconds = [](const FILETIME &t) {
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

#else

inline int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size()) -
           1; // the listing's own descriptor
}

// Bytes the heap has handed out and not taken back; 0 where the allocator is not glibc's (a
// sanitizer's own allocator keeps freed memory in quarantine, so nothing there would be exact).
inline std::size_t heapInUse()
{
    if (Instrumented)
        return 0;
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

#endif

} // namespace ProcessGauges
