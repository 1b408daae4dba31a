#pragma once

#include "domain/models/playback/video_track.h"

#include <optional>
#include <string>

namespace zavro {

struct Media;

/// The facts of one session video that its track is built from; `cameraId` still untrimmed.
struct CrdtVideoTrackData
{
    std::string trackId;
    std::string label;
    SessionInstant startTime;
    std::optional<std::chrono::microseconds> duration;
    VideoDimensions dimensions;
    TrackLifecycle lifecycle = TrackLifecycle::Finalized;
    double timelineScale = 1.0;
    TrackTimelineStatus timelineStatus = TrackTimelineStatus::Confirmed;
    std::optional<std::string> cameraId;
    std::optional<std::string> continuationOf;
    std::optional<std::chrono::microseconds> gap;
    std::optional<std::string> gapReason;
    std::optional<std::string> recorderManifest;
    std::optional<std::string> recorderLiveManifest;
    std::optional<std::string> cloudManifest;
    std::optional<std::string> cloudLiveManifest;

    bool operator==(const CrdtVideoTrackData &) const = default;
};

/// Builds a track with its ordered sources: the recorder's, then the cloud's, both renewed
/// through the grants; a live manifest without its archive manifest is dropped.
class CanonicalVideoTrackAssembler
{
public:
    VideoTrack assemble(const CrdtVideoTrackData &data) const;
};

/// Turns a session video into its track: the recorder and cloud URLs of its format, the archive
/// manifest "vod.m3u8" in place of a recorder "live.m3u8", live manifests only while it is live.
class DomainVideoTrackAdapter
{
public:
    explicit DomainVideoTrackAdapter(CanonicalVideoTrackAssembler assembler = {})
        : m_assembler(assembler)
    {}

    static CrdtVideoTrackData dataOf(const Media &media);
    VideoTrack fromDomain(const Media &media) const { return m_assembler.assemble(dataOf(media)); }

private:
    CanonicalVideoTrackAssembler m_assembler;
};

} // namespace zavro
