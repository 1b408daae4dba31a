#pragma once

#include "data/services/media_cache/media_cache_path_resolver.h"
#include "data/services/media_server/local_segment_and_vod_handler.h"
#include "data/services/media_server/proxy_handler.h"
#include "data/services/media_server/v2/v2_download_segment_result.h"

#include "domain/features/media/media_server.h"
#include "domain/features/online/online_state.h"
#include "domain/models/playback/video_track.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/async/turn_queue.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QUrl;

namespace zavro {

class CloudGrantRegistry;
class LoopbackHttpServer;
class OnlineStateRepository;
class PlaybackCredentialRegistry;
class PlaybackHandleRegistry;
class UpstreamClient;
class V2PlaybackHandler;
class HttpCancelToken;
struct RegisteredPlaybackTrack;

/// The ports the server tries, from `first` on; the app's are 8249 to 8265, tests register
/// another range before the data layer so that they never meet a running app.
struct MediaServerPortRange
{
    std::uint16_t first = 8249;
    int count = 17;
};

struct MediaServerOptions
{
    /// The media download directory: the legacy per-media cache.
    std::filesystem::path cacheRoot;
    /// The first port tried, and how many ports from it.
    std::uint16_t basePort = 8249;
    int portAttempts = 17;
    /// Budgets, warm-up waits and time-outs; tests pass virtual ones.
    std::shared_ptr<TimerSource> timers;
    std::function<std::chrono::steady_clock::time_point()> steadyClock;
};

/// The app's loopback HTTP server for video. Every request under /playback/v1/ is the v2
/// handler's alone; any other goes to the local copy's handler and then to the proxy, which
/// fetches from the box before the cloud.

/// Binds 127.0.0.1 on the first free port of its range; start, pause and resume run one after the
/// other; while a playback handle is held a pause keeps serving. One per process; main thread only.
class MediaServerImpl final : public MediaServer
{
public:
    static constexpr auto probeTimeout = std::chrono::milliseconds{500};

    MediaServerImpl(MediaServerOptions options, PlaybackHandleRegistry &handles,
                    PlaybackCredentialRegistry &credentials, CloudGrantRegistry &grants,
                    OnlineStateRepository *onlineState);
    ~MediaServerImpl() override;

    QCoro::Task<Result<void>> start() override;
    QCoro::Task<Result<void>> pause() override;
    QCoro::Task<Result<void>> resume() override;
    /// An account switch: waits until the v2 handler has stopped its work, then forgets
    /// credentials, grants, the box token and the source state; the listener stays bound.
    QCoro::Task<> quiescePlayback();

    /// The port of the current or last binding.
    std::uint16_t port() const override { return m_port; }
    bool isBound() const;
    /// "http://127.0.0.1:<port>".
    std::string url() const;
    /// The Authorization of upstream requests to a source, and the one origin it may reach; none
    /// removes it.
    void setAuthHeader(MediaSource source, std::optional<UpstreamAuthorization> value);
    Stream<MediaPlaybackFailure> failures() const override { return m_failures.stream(); }

    bool hasLocalSnapshot(const std::string &mediaId, const std::string &type) const override;
    std::optional<std::chrono::microseconds>
    offlineViewDuration(const std::string &mediaId, const std::string &type) const override;
    MediaFormat localHlsMediaFormat(const std::string &mediaId,
                                    const std::string &type) const override;
    std::optional<MediaFormat> proxyHlsMediaFormat(const ProxyHlsRequest &request) const override;
    /// A format for registry URLs of this server; a validation failure for any other URL.
    Result<MediaFormat>
    registeredHlsMediaFormat(const std::string &url,
                             const std::optional<std::string> &liveUrl) const override;

    /// Cloud fetches of finished recordings on mobile data ask this; true until replaced.
    void setMobileDataPermission(std::function<bool()> allowed);

    /// The handler of the registry-backed playback paths.
    V2PlaybackHandler &v2Handler() { return *m_v2Handler; }
    /// The downloads' way to a segment of a track registered for playback: fetched into (or
    /// found in) the player's cache and kept there. None when the downloads must fetch it
    /// themselves.
    QCoro::Task<std::optional<V2DownloadSegmentResult>>
    downloadRegisteredSegment(std::shared_ptr<HttpCancelToken> cancellation,
                              std::function<void()> progress, V2DownloadSourceUri sourceUri,
                              std::string reference, SourceKind kind, std::string trackId);

private:
    /// Lets a test take the listener down the way the system does to a suspended process.
    friend struct MediaServerProbe;
    using Step = QCoro::Task<Result<void>> (MediaServerImpl::*)();
    QCoro::Task<Result<void>> runLifecycleStep(Step step);
    QCoro::Task<Result<void>> doStart();
    QCoro::Task<Result<void>> doPause();
    QCoro::Task<Result<void>> doResume();
    Result<void> recreateServer();
    void detachServer();
    QCoro::Task<std::optional<bool>> acceptsConnections();
    QCoro::Task<MediaResponse> handleRequest(std::shared_ptr<const MediaRequest> request);
    void onOnlineStateChanged(const OnlineState &state);
    std::string segmentUrl(const std::string &mediaId, const std::string &type,
                           const std::string &name) const;
    bool isCloudAllowed(const VideoTrack &track) const;
    bool isSourceEnabled(SourceKind kind) const;
    HttpHeaders v2RequestHeaders(const PlaybackSourceDescriptor &source,
                                 const RegisteredPlaybackTrack &track, const QUrl &uri) const;

    MediaServerOptions m_options;
    PlaybackHandleRegistry &m_handles;
    PlaybackCredentialRegistry &m_credentials;
    CloudGrantRegistry &m_grants;
    OnlineStateRepository *m_onlineState;
    std::uint16_t m_port;
    MediaCachePathResolver m_paths;
    SourceAvailability m_availability;
    UpstreamAuthorizations m_authorizations;
    /// Every remote the URL builders put into a format.
    mutable IssuedUpstreams m_issued;
    ConnectivityStatus m_network = ConnectivityStatus::Offline;
    std::function<bool()> m_mobileDataAllowed = [] { return true; };
    StreamController<MediaPlaybackFailure> m_failures;
    /// The one upstream client, shared by the proxy and the v2 handler.
    std::shared_ptr<UpstreamClient> m_client;
    std::unique_ptr<V2PlaybackHandler> m_v2Handler;
    std::unique_ptr<LocalSegmentAndVodHandler> m_localHandler;
    std::unique_ptr<ProxyHandler> m_proxyHandler;
    std::unique_ptr<LoopbackHttpServer> m_listener;
    /// Start, stop, pause and resume run one at a time, in the order they were asked for.
    TurnQueue m_lifecycle;
    Subscription m_onlineSubscription;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"MediaServer"};
};

} // namespace zavro
