#pragma once

#include "domain/models/playback/playback_enums.h"
#include "domain/models/playback/playback_timeline_mapping.h"
#include "domain/models/playback/segment_key.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// The slice of a track that an offline or partial playlist shows.
struct PlaylistViewOrigin
{
    /// First segment of the view.
    SegmentKey originKey;
    /// Media position of that segment inside the whole track; 0 or more.
    std::chrono::microseconds mediaOffset{0};
    /// Length of the view; positive.
    std::chrono::microseconds viewDuration{0};

    /// The position inside the view of a session time, or none outside the view (both ends
    /// inclusive).
    std::optional<std::chrono::microseconds>
    enginePositionForSessionTime(const PlaybackTimelineMapping &mapping, SessionInstant time) const
    {
        const auto position = mapping.positionForSessionTime(time) - mediaOffset;
        if (position < std::chrono::microseconds{0} || position > viewDuration)
            return std::nullopt;
        return position;
    }

    bool operator==(const PlaylistViewOrigin &) const = default;
};

/// The loopback playlist that the gateway opened for the coordinator.
struct LocalPlaybackEndpoint
{
    std::string handleId;
    std::string trackId;
    PlaybackManifestPurpose purpose = PlaybackManifestPurpose::Archive;
    /// The full local playlist URL with its query.
    std::string uri;
    std::int64_t endpointGeneration = 0;
    /// Known after a successful preflight.
    std::optional<PlaylistViewOrigin> viewOrigin;

    LocalPlaybackEndpoint withViewOrigin(std::optional<PlaylistViewOrigin> origin) const
    {
        auto copy = *this;
        copy.viewOrigin = std::move(origin);
        return copy;
    }

    bool operator==(const LocalPlaybackEndpoint &) const = default;
};

} // namespace zavro
