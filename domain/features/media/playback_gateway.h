#pragma once

#include "domain/models/playback/local_playback_endpoint.h"
#include "domain/models/playback/playback_enums.h"
#include "domain/models/playback/video_track.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// What the media server said about a local playlist: ready with the view it shows, or waiting
/// and why.
struct PlaybackPreflightResult
{
    PlaybackProbeOutcome outcome = PlaybackProbeOutcome::WaitingForSegment;
    std::optional<PlaylistViewOrigin> viewOrigin;
    std::optional<PlaybackWaitReason> waitReason;

    bool operator==(const PlaybackPreflightResult &) const = default;
};

/// The media server as the playback coordinator uses it: local playlists of registered tracks
/// and the checks before the renderer opens them. A failure is thrown; the coordinator
/// catches it in the step that called. Main thread only.
class PlaybackGateway
{
public:
    virtual ~PlaybackGateway() = default;
    virtual QCoro::Task<LocalPlaybackEndpoint> open(std::int64_t generation, std::string handleId,
                                                    PlaybackManifestPurpose purpose,
                                                    VideoTrack track,
                                                    std::chrono::microseconds targetMediaPosition,
                                                    ArchiveIslandSelection selection) = 0;
    virtual QCoro::Task<PlaybackPreflightResult> preflight(std::int64_t generation,
                                                           LocalPlaybackEndpoint endpoint) = 0;
    /// Drops the preflight work of older generations.
    virtual void supersede(std::int64_t generation) = 0;
    virtual QCoro::Task<> updateTrack(std::string handleId, VideoTrack track) = 0;
    /// Releases the handle's primary lease.
    virtual QCoro::Task<> close(std::string handleId) = 0;
};

} // namespace zavro
