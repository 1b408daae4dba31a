#pragma once

#include <chrono>
#include <optional>

namespace zavro {

/// Translates between media positions of one video and wall-clock session times. Positions are
/// whole microseconds; the mapping itself works in whole milliseconds, rounding halves away from
/// zero.
struct VideoTimelineMapping
{
    /// The wall-clock time of media position 0.
    std::chrono::system_clock::time_point startTime;
    /// Session milliseconds per media millisecond.
    double timelineScale = 1.0;
    std::optional<std::chrono::milliseconds> duration;

    /// The scale the arithmetic uses: a peer can send 0, a negative or a non-finite scale, which
    /// cannot be divided by, so such a scale counts as absent (1).
    double effectiveScale() const;
    /// False when `timelineScale` is not a usable scale and `effectiveScale` stands in for it.
    bool hasUsableScale() const;

    std::chrono::system_clock::time_point
    sessionTimeForPosition(std::chrono::microseconds position) const;
    /// Negative before `startTime`; not clamped.
    std::chrono::microseconds
    positionForSessionTime(std::chrono::system_clock::time_point time) const;
    /// The position of `time` is 0 or more and, when the duration is known, not beyond it.
    bool coversSessionTime(std::chrono::system_clock::time_point time) const;
    /// 0 for a negative position, the duration for one beyond a known duration.
    std::chrono::microseconds clampPosition(std::chrono::microseconds position) const;

    bool operator==(const VideoTimelineMapping &) const = default;
};

/// The part of a video shown for one scene: an offset from the video's start and a length.
struct ClipWindow
{
    std::chrono::microseconds start{0};
    std::chrono::microseconds duration{0};

    /// The window of a scene at `start` lasting `duration`, with 10 s before (not before 0) and
    /// 10 s after.
    static ClipWindow padded(std::chrono::microseconds start, std::chrono::microseconds duration);

    bool operator==(const ClipWindow &) const = default;
};

} // namespace zavro
