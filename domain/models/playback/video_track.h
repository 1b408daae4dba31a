#pragma once

#include "domain/models/playback/playback_enums.h"
#include "domain/models/playback/playback_timeline_mapping.h"
#include "domain/models/playback/track_selection_key.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Picture size of a track.
struct VideoDimensions
{
    double width = 0;
    double height = 0;

    bool operator==(const VideoDimensions &) const = default;
};

/// One upstream from which the media server can fetch a track's playlists and segments.
struct PlaybackSourceDescriptor
{
    SourceKind kind = SourceKind::Cloud;
    /// The archive (VOD) playlist of the track at this source.
    std::string manifestUri;
    std::optional<std::string> liveManifestUri;
    /// Key of a header set in the playback credential registry; guest-box sources only.
    std::optional<std::string> credentialId;
    /// The playlist URL is obtained and renewed through the cloud grants instead of being used
    /// as stored; consulted for cloud sources only.
    bool usesGrant = false;

    bool operator==(const PlaybackSourceDescriptor &) const = default;
};

/// One recorded video as the playback layer sees it. Registries and the coordinator treat two
/// tracks with the same `trackId` as the same track.
struct VideoTrack
{
    std::string trackId;
    /// Informational only.
    std::string label;
    /// Session time of media position 0.
    SessionInstant startTime;
    std::optional<std::chrono::microseconds> duration;
    VideoDimensions dimensions;
    TrackLifecycle lifecycle = TrackLifecycle::Finalized;
    /// Session seconds per media second; positive (see PlaybackTimelineMapping for others).
    double timelineScale = 1.0;
    TrackTimelineStatus timelineStatus = TrackTimelineStatus::Confirmed;
    std::optional<std::string> cameraId;
    /// The track this one continues (a recording split into several files).
    std::optional<std::string> continuationOf;
    std::optional<std::chrono::microseconds> gap;
    std::optional<std::string> gapReason;
    std::vector<PlaybackSourceDescriptor> sources;

    /// The camera (its id trimmed) when one is named, else this track alone.
    TrackSelectionKey selectionKey() const;
    PlaybackTimelineMapping timelineMapping() const { return {startTime, timelineScale, duration}; }
    /// None without a duration.
    std::optional<SessionInstant> sessionEnd() const;
    bool coversSessionTime(SessionInstant time) const { return timelineMapping().covers(time); }
    VideoTrack withLifecycle(TrackLifecycle next) const;

    bool operator==(const VideoTrack &) const = default;
};

} // namespace zavro
