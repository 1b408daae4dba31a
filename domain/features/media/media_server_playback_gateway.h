#pragma once

#include "domain/models/playback/local_playback_endpoint.h"
#include "domain/models/playback/video_track.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// The page's view of a registration under one playback handle of the media server: the handle
/// and the ids of its tracks. The server keeps the leases behind it.
struct PlaybackHandleRef
{
    std::string handleId;
    std::set<std::string> trackIds;

    bool containsTrack(const std::string &trackId) const { return trackIds.contains(trackId); }
    bool operator==(const PlaybackHandleRef &) const = default;
};

/// The media server's side of the second playback architecture: tracks are registered under a
/// playback handle of the active account, and each open gives a loopback playlist of one track
/// that the server feeds from its cache or fetches once from the box or the cloud. Main thread
/// only.
class MediaServerPlaybackGateway
{
public:
    virtual ~MediaServerPlaybackGateway() = default;

    /// A new handle holding `tracks`; a failure when no account is active.
    virtual QCoro::Task<Result<PlaybackHandleRef>>
    registerTracks(std::vector<VideoTrack> tracks) = 0;
    /// Adds the tracks to the handle, replacing those of the same track id.
    virtual QCoro::Task<Result<PlaybackHandleRef>> upsertTracks(PlaybackHandleRef registration,
                                                                std::vector<VideoTrack> tracks) = 0;
    /// False once the handle's primary lease has been released or the account changed.
    virtual bool isPrimaryRegistrationActive(const PlaybackHandleRef &registration) const = 0;
    /// The loopback playlist of a registered track; a failure when the handle is not active.
    /// `commandGeneration` goes into the URL, so a superseded open serves nothing.
    virtual QCoro::Task<Result<LocalPlaybackEndpoint>> open(std::int64_t commandGeneration,
                                                            std::string handleId,
                                                            PlaybackManifestPurpose purpose,
                                                            VideoTrack track) = 0;
    /// Releases the handle's primary lease.
    virtual QCoro::Task<> close(std::string handleId) = 0;
};

} // namespace zavro
