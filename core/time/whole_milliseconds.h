#pragma once

#include <chrono>

namespace zavro {

/// A duration as whole milliseconds, the sub-millisecond part cut towards zero (as
/// `duration_cast`): the unit the player, the seek bar and the logs count in.
template <typename Rep, typename Period>
constexpr std::chrono::milliseconds wholeMs(std::chrono::duration<Rep, Period> value)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(value);
}

/// Seconds read from a document or a peer as whole milliseconds, rounded to the nearest: NaN,
/// the infinities and anything at or below zero are 0, and anything above `maxSeconds` counts as
/// `maxSeconds`, so bad data never overflows the arithmetic. `maxSeconds` is positive and at most
/// about 9.2e15.
std::chrono::milliseconds secondsAsWholeMs(double seconds, double maxSeconds);

} // namespace zavro
