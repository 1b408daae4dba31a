#pragma once

#include <chrono>
#include <optional>

namespace zavro {

/// A session wall-clock instant, in UTC, to the microsecond.
using SessionInstant = std::chrono::sys_time<std::chrono::microseconds>;

/// Converts between session time and media position of one track: position = (t − start) ÷
/// scale, rounded to whole microseconds, halves away from zero.
struct PlaybackTimelineMapping
{
    SessionInstant sessionStart;
    /// Session seconds per media second. A peer can send 0, a negative or a non-finite scale,
    /// which cannot be divided by: such a scale maps as 1.
    double timelineScale = 1.0;
    std::optional<std::chrono::microseconds> duration;

    /// Negative before the start.
    std::chrono::microseconds positionForSessionTime(SessionInstant time) const;
    SessionInstant sessionTimeForPosition(std::chrono::microseconds position) const;
    /// From the start to the end of a known duration, both ends inclusive; open-ended otherwise.
    bool covers(SessionInstant time) const;

    bool operator==(const PlaybackTimelineMapping &) const = default;
};

} // namespace zavro
