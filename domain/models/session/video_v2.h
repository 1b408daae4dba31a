#pragma once

#include "domain/models/session/session_enums.h"
#include "domain/models/session/video_preview_timeline.h"
#include "domain/models/session/video_timeline_mapping.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// One entry of a session's video set as the materialiser reads it.
struct VideoV2
{
    std::string id;
    std::string cameraId;
    std::optional<std::string> cameraName;
    /// The epoch when the entry has no readable start.
    std::chrono::system_clock::time_point startedAt;
    std::optional<std::chrono::milliseconds> duration;
    VideoStorageState storageState = VideoStorageState::Local;
    /// The box's HLS URL of the recording.
    std::optional<std::string> localUrl;
    std::optional<std::string> thumbnailUrl;
    std::optional<ThumbnailStage> thumbnailStage;
    std::optional<std::string> continuationOf;
    std::optional<std::chrono::milliseconds> gap;
    std::optional<std::string> gapReason;
    double rotation = 0.0;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    /// The node id of the box that recorded it.
    std::optional<std::string> recorderNodeId;
    /// Always a usable scale: the reader refuses 0, negative and non-finite ones.
    double timelineScale = 1.0;
    VideoTimelineStatus timelineStatus = VideoTimelineStatus::Confirmed;
    std::optional<VideoTimelineSource> timelineSource;
    std::optional<double> timelineConfidence;
    std::optional<VideoPreviewTimelineSet> previewTimeline;

    VideoTimelineMapping timelineMapping() const { return {startedAt, timelineScale, duration}; }
    /// "id:stage" for the thumbnail image cache; none without a stage.
    std::optional<std::string> thumbnailCacheKey() const;

    bool operator==(const VideoV2 &) const = default;
};

} // namespace zavro
