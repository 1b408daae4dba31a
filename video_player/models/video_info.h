#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace zavro {

/// The pixel size of a video or of a viewport's content.
struct VideoSize
{
    double width = 0;
    double height = 0;
    bool operator==(const VideoSize &) const = default;
    /// Both sides are above 0: a size a player can report.
    bool isPositive() const { return width > 0 && height > 0; }
};

/// One video a player can open: on demand (`vodUrl`), live (`liveUrl`), or both, and how its media
/// time maps to session (wall-clock) time.
struct VideoInfo
{
    /// The media id; failure reports and the live-to-VOD resume compare videos by it alone.
    std::string id;
    /// Replaced by the size the native player reports once both sides are above 0.
    VideoSize size;
    /// The recorded archive's HLS URL; makes the video seekable.
    std::optional<std::string> vodUrl;
    /// The live stream's HLS URL; makes the video live.
    std::optional<std::string> liveUrl;
    /// Sent with every open of either URL.
    std::map<std::string, std::string> requestHeaders;
    /// Session time of media position 0; without it no mapping exists.
    std::optional<std::chrono::system_clock::time_point> startTime;
    /// Session seconds per media second.
    double timelineScale = 1.0;
    /// How far the live edge lags behind real time; absent is 0.
    std::optional<std::chrono::milliseconds> latency;
    /// The archive is still being recorded and its playlist grows.
    bool growing = false;
    bool operator==(const VideoInfo &) const = default;

    bool isLive() const { return liveUrl.has_value(); }
    bool isSeekable() const { return vodUrl.has_value(); }
    std::chrono::milliseconds latencyOrZero() const
    {
        return latency.value_or(std::chrono::milliseconds{0});
    }

    /// The media position of a session time: the difference divided by the timeline scale,
    /// rounded half away from zero to whole milliseconds. May be negative or beyond the end;
    /// callers clamp. None without a start time (or with a scale that is not a positive number).
    std::optional<std::chrono::milliseconds>
    positionForSessionTime(std::chrono::system_clock::time_point time) const;
    /// The inverse: the position times the scale, rounded to whole milliseconds, after the start.
    std::optional<std::chrono::system_clock::time_point>
    sessionTimeForPosition(std::chrono::duration<double, std::milli> position) const;

    /// "VideoInfo(id: ..., size: WxH, vodUrl: ..., ...)" with URLs as they are; log it only
    /// through a redacting logger.
    std::string toString() const;
};

/// The window of a scene inside its video, for a clamped controller: display positions run from 0
/// to `length`.
struct PlayerSceneClamp
{
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds length{0};
    bool operator==(const PlayerSceneClamp &) const = default;
};

} // namespace zavro
