/*
 * Multiplies a rising ramp before the event by a falling one after it, so the result is full only
 * where both ramps are.
 */
#include "app/shared/format/highlight_factor.h"

namespace zavro {

double highlightFactor(std::chrono::system_clock::time_point start,
                       std::chrono::milliseconds duration,
                       std::chrono::system_clock::time_point playhead)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const double d = double(duration_cast<milliseconds>(playhead - start).count());
    const double length = double(duration.count());
    // The second ramp has its edges swapped, which makes it fall. For a 10000 ms event, 12000 ms
    // after the start lies midway between 14000 and 10000 and gives 0.5.
    return smoothstep(-4000.0, 0.0, d) * smoothstep(length + 4000.0, length, d);
}

} // namespace zavro
