// Small statistics shared by the benchmark programs: percentiles of a sample, and one clock that
// every thread of a benchmark reads (the steady clock, as QElapsedTimer's on Linux).
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace Bench {

// The p-th percentile (0 to 100) by nearest rank; 0 for an empty sample.
inline double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = size_t(std::ceil(p / 100.0 * double(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

// Microseconds on the steady clock, comparable between threads of one process.
inline double nowUs()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::micro>(since).count();
}

} // namespace Bench
