#pragma once

#include "domain/models/playback/playback_enums.h"
#include "domain/models/playback/segment_key.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zavro {

/// One media segment of a playlist as the media server reads it.
struct HlsSegment
{
    SegmentKey key;
    std::chrono::microseconds duration{0};
    /// The sum of the durations before it in the same manifest.
    std::chrono::microseconds mediaPosition{0};
    /// The URI line as written (trimmed); empty in canonical form.
    std::string uri;
    /// Every tag line from the previous segment's URI (or the header) to this one's, as written;
    /// always holds its #EXTINF line.
    std::vector<std::string> tags;

    bool operator==(const HlsSegment &) const = default;
};

/// One HLS media playlist of a track, or the track's canonical manifest: the union of every
/// segment ever seen for it, sorted, once per key, without URIs, positions from zero.
struct HlsManifest
{
    std::string trackId;
    TrackLifecycle lifecycle = TrackLifecycle::Growing;
    /// Whole seconds in a parsed playlist.
    std::chrono::microseconds targetDuration{0};
    std::int64_t mediaSequence = 0;
    std::int64_t discontinuitySequence = 0;
    /// The lines before the first segment, as written.
    std::vector<std::string> headerLines;
    std::vector<HlsSegment> segments;

    bool operator==(const HlsManifest &) const = default;
};

} // namespace zavro
