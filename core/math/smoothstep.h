#pragma once

#include <algorithm>

namespace zavro {

/// The smooth Hermite step: 0 at or before edge a, 1 at or past edge b, t² (3 − 2t) between, with
/// t = (x − a) / (b − a); a > b gives the falling step. Equal edges step at once: 0 before them,
/// 1 from them on. Inline: the seek bar runs it for every icon near the playhead on each frame.
inline double smoothstep(double a, double b, double x)
{
    if (a == b)
        return x >= b ? 1.0 : 0.0;
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

} // namespace zavro
