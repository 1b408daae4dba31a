// Percentiles of latency samples, as the benchmarks that time single operations report them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zavro::bench {

/// The value below which a share `p` (0 to 1) of the samples lie: the nearest rank.
inline double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    return samples[index];
}

} // namespace zavro::bench
