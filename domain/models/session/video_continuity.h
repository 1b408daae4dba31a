#pragma once

#include "domain/models/session/video_v2.h"

#include <chrono>
#include <optional>
#include <vector>

namespace zavro {

/// The interruption before a continuation video: from `start` (inclusive) to `end` (exclusive).
struct VideoGapInterval
{
    std::chrono::system_clock::time_point start;
    std::chrono::system_clock::time_point end;

    bool operator==(const VideoGapInterval &) const = default;
};

/// The recording gaps of a session's videos, between each continuation video and the video of
/// the same camera it continues; scene times inside a gap move to the moment recording resumed.
struct VideoContinuity
{
    /// Sorted by start, oldest first.
    std::vector<VideoGapInterval> gaps;

    /// A continuation's own `gap` wins; without one the gap is the time between the end of its
    /// predecessor (same camera, known duration) and its start. A predecessor of another camera
    /// gives no gap at all; overlaps and touching videos give none either.
    static VideoContinuity fromVideos(const std::vector<VideoV2> &videos);

    /// The first gap holding `time`; none when `time` is outside every gap.
    std::optional<VideoGapInterval> gapAt(std::chrono::system_clock::time_point time) const;
    /// The end of the gap holding `time`, else `time` itself.
    std::chrono::system_clock::time_point
    clampTimestamp(std::chrono::system_clock::time_point time) const;

    bool operator==(const VideoContinuity &) const = default;
};

} // namespace zavro
