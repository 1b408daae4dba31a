#pragma once

#include "data/services/http_headers.h"
#include "data/services/media_server/playback_handle_registry.h"

#include "domain/features/media/media_server_playback_gateway.h"

#include "core/async/timer_source.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QUrl>

namespace zavro {

class MediaServerImpl;
class HttpCancelToken;
class V2UpstreamClient;

/// Which handle an endpoint URL belongs to.
struct PlaybackEndpointIdentity
{
    std::string handleId;
    std::int64_t endpointGeneration = 0;

    bool operator==(const PlaybackEndpointIdentity &) const = default;
};

/// The media server's playback gateway over the process's handle registry: registers tracks
/// under playback handles, turns a handle, track and purpose into the loopback playlist URL the
/// player opens, checks that the server can answer it before the player opens it, stops checks
/// a newer command made pointless, and hands out and takes back leases. Each gateway has its own
/// command scope, so two players' commands never supersede each other. Main thread only.
class MediaServerPlaybackGatewayImpl final : public MediaServerPlaybackGateway
{
public:
    static constexpr auto archivePreflightBudget = std::chrono::milliseconds{500};
    static constexpr auto livePreflightBudget = std::chrono::seconds{30};

    /// `client` defaults to the HTTP client; `timers` to Qt's.
    MediaServerPlaybackGatewayImpl(PlaybackHandleRegistry &registry, MediaServerImpl &server,
                                   std::shared_ptr<TimerSource> timers = {},
                                   std::shared_ptr<V2UpstreamClient> client = {});
    ~MediaServerPlaybackGatewayImpl() override;
    MediaServerPlaybackGatewayImpl(const MediaServerPlaybackGatewayImpl &) = delete;
    MediaServerPlaybackGatewayImpl &operator=(const MediaServerPlaybackGatewayImpl &) = delete;

    std::int64_t scope() const { return m_scope; }
    /// Over the same registry and server, with the next scope number.
    std::unique_ptr<MediaServerPlaybackGateway> commandScope() const override;

    /// A failure "Playback account epoch is not initialized" without an active account.
    QCoro::Task<Result<PlaybackHandleRef>> registerTracks(std::vector<VideoTrack> tracks) override;
    /// A failure "Playback handle is not active" for a handle this gateway does not hold.
    QCoro::Task<Result<PlaybackHandleRef>> upsertTracks(PlaybackHandleRef registration,
                                                        std::vector<VideoTrack> tracks) override;
    bool isPrimaryRegistrationActive(const PlaybackHandleRef &registration) const override;
    /// The registry's failure "Playback handle is not active" for a handle that is gone.
    Result<PlaybackLeasePtr> acquireMirror(const std::string &handleId);
    void release(const PlaybackLeasePtr &lease);

    /// A failure "Playback handle is not active" for a handle or track the registry no longer
    /// resolves, or the server's failure when it cannot be bound.
    QCoro::Task<Result<LocalPlaybackEndpoint>>
    open(std::int64_t commandGeneration, std::string handleId, PlaybackManifestPurpose purpose,
         VideoTrack track, std::chrono::microseconds targetMediaPosition,
         ArchiveIslandSelection selection) override;
    /// A failure "Preflight accepts active localhost handles only" for a URL that is no active
    /// endpoint of this server.
    QCoro::Task<Result<PlaybackPreflightResult>> preflight(std::int64_t commandGeneration,
                                                           LocalPlaybackEndpoint endpoint) override;
    void supersede(std::int64_t commandGeneration) override;
    /// The registry's failure "Playback track is not active" when the handle no longer holds it.
    QCoro::Task<Result<void>> updateTrack(std::string handleId, VideoTrack track) override;
    QCoro::Task<> close(std::string handleId) override;

    /// The registered track behind a loopback URL of this server's current port; none for
    /// another scheme, host, port or path shape, or a handle that no longer resolves.
    std::optional<RegisteredPlaybackTrack>
    registeredTrackForUrl(const std::optional<std::string> &url) const override;
    std::optional<PlaybackEndpointIdentity>
    identityForUrl(const std::optional<std::string> &url) const;

    /// The view origin of the three origin headers; none unless all are there and valid.
    static std::optional<PlaylistViewOrigin> viewOriginOf(const HttpHeaders &headers);

private:
    QCoro::Task<PlaybackPreflightResult> runPreflight(std::int64_t generation, QUrl uri,
                                                      std::chrono::milliseconds budget,
                                                      std::shared_ptr<HttpCancelToken> cancel);

    PlaybackHandleRegistry &m_registry;
    MediaServerImpl &m_server;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<V2UpstreamClient> m_client;
    std::int64_t m_scope;
    std::map<std::int64_t, std::shared_ptr<HttpCancelToken>> m_preflights;
    /// The registrations made through this gateway, by handle id: the primary lease behind each.
    std::map<std::string, PlaybackHandleRegistration> m_registrations;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
