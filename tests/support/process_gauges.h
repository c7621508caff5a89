// What a load loop measures of this process: open descriptors, heap in use, CPU time, and
// whether the build's own instrumentation makes those figures unreliable.
#pragma once

#include <QDir>

#include <malloc.h>
#include <time.h>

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

} // namespace ProcessGauges
