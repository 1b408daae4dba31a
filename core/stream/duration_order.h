#pragma once

#include <chrono>
#include <utility>

namespace zavro {

/// The two ends of a selected range, shorter first: (a, b) when a is strictly shorter, else (b, a).
constexpr std::pair<std::chrono::milliseconds, std::chrono::milliseconds>
sortedDuration(std::chrono::milliseconds a, std::chrono::milliseconds b)
{
    if (a < b)
        return {a, b};
    return {b, a};
}

/// `d`, or zero when `d` is negative.
constexpr std::chrono::milliseconds maxDuration(std::chrono::milliseconds d)
{
    return d < std::chrono::milliseconds{0} ? std::chrono::milliseconds{0} : d;
}

} // namespace zavro
