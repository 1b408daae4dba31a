#pragma once

#include "core/math/smoothstep.h"

#include <chrono>

namespace zavro {

/// How strongly an event is highlighted at the playhead: rising from 0 at 4 s before its start
/// to 1 at the start, 1 through the event, back to 0 at 4 s after its end.
double highlightFactor(std::chrono::system_clock::time_point start,
                       std::chrono::milliseconds duration,
                       std::chrono::system_clock::time_point playhead);

} // namespace zavro
