/*
 * Converts seconds to a bounded count of milliseconds.
 */
#include "core/time/whole_milliseconds.h"

#include <algorithm>
#include <cmath>

namespace zavro {

std::chrono::milliseconds secondsAsWholeMs(double seconds, double maxSeconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::chrono::milliseconds{0};
    // The cap is applied before scaling, keeping llround in range; 1.2346 gives 1235.
    return std::chrono::milliseconds{std::llround(std::min(seconds, maxSeconds) * 1000.0)};
}

} // namespace zavro
