#include "app/shared/format/highlight_factor.h"

#include <algorithm>

namespace zavro {

double smoothstep(double a, double b, double x)
{
    if (a == b)
        return x >= b ? 1.0 : 0.0;
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double highlightFactor(std::chrono::system_clock::time_point start,
                       std::chrono::milliseconds duration,
                       std::chrono::system_clock::time_point playhead)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const double d = double(duration_cast<milliseconds>(playhead - start).count());
    const double length = double(duration.count());
    return smoothstep(-4000.0, 0.0, d) * smoothstep(length + 4000.0, length, d);
}

} // namespace zavro
