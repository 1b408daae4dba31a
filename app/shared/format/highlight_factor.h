#pragma once

#include <chrono>

namespace zavro {

/// The smooth Hermite step: 0 at or before edge a, 1 at or past edge b, t² (3 − 2t) between,
/// with t = (x − a) / (b − a). Equal edges step at once: 0 before them, 1 from them on.
double smoothstep(double a, double b, double x);

/// How strongly an event is highlighted at the playhead: rising from 0 at 4 s before its start
/// to 1 at the start, 1 through the event, back to 0 at 4 s after its end.
double highlightFactor(std::chrono::system_clock::time_point start,
                       std::chrono::milliseconds duration,
                       std::chrono::system_clock::time_point playhead);

} // namespace zavro
