#pragma once

#include "domain/models/session/session_enums.h"
#include "domain/models/session/video_preview_timeline.h"
#include "domain/models/session/video_timeline_mapping.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// One remote source of a video.
struct RemoteUrl
{
    std::string url;
    MediaSource source = MediaSource::Server;

    /// `url` without its last path segment (and without query or fragment), ending in "/": the
    /// folder segment names are fetched relative to.
    std::string rootUrl() const;

    bool operator==(const RemoteUrl &) const = default;
};

/// How the player fetches a video.
struct MediaFormat
{
    /// "HlsHevc" or "HlsH264".
    std::string type;
    /// A loopback URL of the media server.
    std::string url;
    std::vector<RemoteUrl> remoteUrls;
    std::optional<std::string> liveUrl;
    std::optional<std::map<std::string, std::string>> httpHeaders;

    bool operator==(const MediaFormat &) const = default;
};

/// A recorded span; one without an end is still being recorded.
struct MediaInterval
{
    std::chrono::system_clock::time_point startedAt;
    std::optional<std::chrono::system_clock::time_point> endedAt;

    bool operator==(const MediaInterval &) const = default;
};

struct MediaSize
{
    double width = 0;
    double height = 0;

    bool operator==(const MediaSize &) const = default;
};

/// The name of a video whose camera has none. It is a value of the model, not a text: the views
/// show it in the App's language.
inline constexpr std::string_view fallbackMediaName = "Recording";

/// One playable video of a session as the workspace shows it.
struct Media
{
    std::string uuid;
    /// The camera name; `fallbackMediaName` when the camera has none.
    std::string name;
    std::chrono::system_clock::time_point startTime;
    MediaSize size;
    bool isStatic = true;
    std::chrono::milliseconds latency{0};
    bool isLive = false;
    bool isRecording = false;
    /// The cloud copy still grows while the box cannot be reached.
    bool cloudArchiveGrowing = false;
    double rotation = 0.0;
    /// None when nothing can play the video.
    std::optional<MediaFormat> format;
    bool isTrackingReleased = true;
    std::optional<std::string> trackingUuid;
    std::optional<std::string> key;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<std::string> recordingId;
    std::optional<std::string> thumbnailUrl;
    std::optional<std::string> cameraId;
    std::optional<std::string> continuationOf;
    std::optional<std::chrono::milliseconds> gap;
    std::optional<std::string> gapReason;
    std::optional<MediaUnavailabilityReason> unavailableReason;
    double timelineScale = 1.0;
    VideoTimelineStatus timelineStatus = VideoTimelineStatus::Confirmed;
    std::optional<VideoTimelineSource> timelineSource;
    std::optional<double> timelineConfidence;
    std::optional<VideoPreviewTimeline> previewTimeline;

    /// Only the box can play it: no format, or a format whose remote sources are all the box.
    bool requiresRecorder() const;
    VideoTimelineMapping timelineMapping() const { return {startTime, timelineScale, duration}; }
    std::chrono::system_clock::time_point
    sessionTimeForPosition(std::chrono::microseconds position) const
    {
        return timelineMapping().sessionTimeForPosition(position);
    }
    std::chrono::microseconds
    positionForSessionTime(std::chrono::system_clock::time_point time) const
    {
        return timelineMapping().positionForSessionTime(time);
    }
    bool coversSessionTime(std::chrono::system_clock::time_point time) const
    {
        return timelineMapping().coversSessionTime(time);
    }

    bool operator==(const Media &) const = default;
};

} // namespace zavro
