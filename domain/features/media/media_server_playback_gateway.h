#pragma once

#include "domain/models/playback/local_playback_endpoint.h"
#include "domain/models/playback/playback_enums.h"
#include "domain/models/playback/registered_playback_track.h"
#include "domain/models/playback/video_track.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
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

/// What the media server said about a local playlist: ready with the view it shows, or waiting
/// and why.
struct PlaybackPreflightResult
{
    PlaybackProbeOutcome outcome = PlaybackProbeOutcome::WaitingForSegment;
    std::optional<PlaylistViewOrigin> viewOrigin;
    std::optional<PlaybackWaitReason> waitReason;

    bool operator==(const PlaybackPreflightResult &) const = default;
};

/// The media server's side of the second playback architecture, and the one way into it from
/// outside the server: pages, previews and the box link register tracks under playback handles
/// of the active account, and each player's coordinator opens and probes the loopback playlist of
/// one registered track, which the server feeds from its cache or fetches once from the box or
/// the cloud.
/// Every call that can fail answers a `Failure` in its `Result`; none throws.
/// A handle stays active until its primary lease is closed or the active account changes; after
/// that every call naming it fails with "Playback handle is not active".
/// Every playlist URL carries the gateway's command scope and the caller's command generation, so
/// the server serves nothing to an open a newer command superseded.
/// Two gateways made with `commandScope` never supersede each other's preflights.
/// Main thread only; the gateway outlives the registrations and endpoints it handed out.
class MediaServerPlaybackGateway
{
public:
    virtual ~MediaServerPlaybackGateway() = default;

    /// A new gateway over the same server and handles with a scope of its own, for one player.
    virtual std::unique_ptr<MediaServerPlaybackGateway> commandScope() const = 0;

    /// A new handle holding `tracks`; "Playback account epoch is not initialized" when no account
    /// is active.
    virtual QCoro::Task<Result<PlaybackHandleRef>>
    registerTracks(std::vector<VideoTrack> tracks) = 0;
    /// Adds the tracks to the handle, replacing those of the same track id; "Playback handle is
    /// not active" for a handle this gateway did not register.
    virtual QCoro::Task<Result<PlaybackHandleRef>> upsertTracks(PlaybackHandleRef registration,
                                                                std::vector<VideoTrack> tracks) = 0;
    /// False once the handle's primary lease has been released or the account changed.
    virtual bool isPrimaryRegistrationActive(const PlaybackHandleRef &registration) const = 0;
    /// The registered track behind a loopback playlist or segment URL of this server; none for
    /// any other URL or a handle that no longer holds the track.
    virtual std::optional<RegisteredPlaybackTrack>
    registeredTrackForUrl(const std::optional<std::string> &url) const = 0;

    /// The loopback playlist of a registered track, stored first as the handle's newest view of
    /// the track. An archive playlist starts in the view containing `targetMediaPosition`, or at
    /// the latest available one when `selection` asks for it. Fails when the handle or the track
    /// is not active or the server cannot be bound.
    virtual QCoro::Task<Result<LocalPlaybackEndpoint>>
    open(std::int64_t commandGeneration, std::string handleId, PlaybackManifestPurpose purpose,
         VideoTrack track, std::chrono::microseconds targetMediaPosition = {},
         ArchiveIslandSelection selection = ArchiveIslandSelection::ContainingTarget) = 0;
    /// Whether the server can answer the endpoint yet. A network trouble is an answer
    /// (waiting for a segment), never a failure; only an endpoint that is no active loopback
    /// playlist of this server fails.
    virtual QCoro::Task<Result<PlaybackPreflightResult>>
    preflight(std::int64_t commandGeneration, LocalPlaybackEndpoint endpoint) = 0;
    /// Ends every running preflight of an older generation at once, as waiting for a segment.
    virtual void supersede(std::int64_t commandGeneration) = 0;
    /// Replaces the registered track of the same id; fails when the handle no longer holds it.
    virtual QCoro::Task<Result<void>> updateTrack(std::string handleId, VideoTrack track) = 0;
    /// Releases the handle's primary lease; a handle already gone is no error.
    virtual QCoro::Task<> close(std::string handleId) = 0;
};

/// The playback coordinator's name for the gateway; the service locator answers the same object
/// under both names.
using PlaybackGateway = MediaServerPlaybackGateway;

} // namespace zavro
