#pragma once

#include <chrono>

class QRandomGenerator;

namespace zavro {

/// A wait before retry number `attempt` (1 for the first retry): exponent = attempt - 1 limited to
/// 0..20; capped = the smaller of `cap` and `base` x 2^exponent; the result lies uniformly between
/// half of that (whole microseconds, truncated) and all of it, both included.
std::chrono::microseconds jitteredBackoff(std::chrono::microseconds base,
                                          std::chrono::microseconds cap, QRandomGenerator &random,
                                          int attempt);

} // namespace zavro
