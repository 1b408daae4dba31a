#pragma once

#include "data/services/media_cache/media_cache_path_resolver.h"
#include "data/services/media_server/media_http.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "data/services/media_server/v2/canonical_manifest_store.h"
#include "data/services/media_server/v2/playback_cache_layout.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"
#include "data/services/media_server/v2/shared_segment_fetch_pool.h"
#include "data/services/media_server/v2/v2_download_segment_result.h"
#include "data/services/media_server/v2/v2_upstream_sources.h"

#include "domain/models/playback/segment_key.h"

#include "core/stream/stream.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zavro {

class CloudGrantRegistry;

/// Who asks for a v2 resource: the main player or the external-display mirror. Each has its own
/// active command per handle.
enum class SegmentFetchConsumer { PrimaryRenderer, PresentationMirror };
/// "primaryRenderer" or "presentationMirror", as keys and the query spell it.
const char *memberName(SegmentFetchConsumer consumer);

/// The command a request belongs to: the playback gateway instance (scope, from 1) and its
/// command generation (from 0). Ordered by scope, then generation.
struct PlaybackCommandToken
{
    std::int64_t scope = 0;
    std::int64_t generation = 0;

    bool operator==(const PlaybackCommandToken &) const = default;
    std::strong_ordering operator<=>(const PlaybackCommandToken &) const = default;
};

/// A manifest request the handler has routed and checked.
struct V2ManifestRequest
{
    RegisteredPlaybackTrack track;
    PlaybackManifestPurpose purpose = PlaybackManifestPurpose::Live;
    SegmentFetchConsumer consumer = SegmentFetchConsumer::PrimaryRenderer;
    ArchiveIslandSelection selection = ArchiveIslandSelection::ContainingTarget;
    std::optional<std::chrono::microseconds> targetPosition;
    /// None for a request that names no command; the accepted, active one otherwise.
    std::optional<PlaybackCommandToken> token;
};

/// A segment request the handler has routed and checked.
struct V2SegmentRequest
{
    std::shared_ptr<const MediaRequest> request;
    RegisteredPlaybackTrack track;
    SegmentKey key;
    SegmentFetchConsumer consumer = SegmentFetchConsumer::PrimaryRenderer;
    std::optional<PlaybackCommandToken> token;
    /// The active command's cancellation when the request carries its token; it fires when that
    /// command is superseded or its consumer goes. None without a token.
    std::shared_ptr<HttpCancelToken> commandCancellation;
};

/// The playlists and segments behind the handler's routes: the manifest and segment logic. It
/// reaches the handler's collaborators through the handler it is given. Main thread only.
class V2PlaybackContent
{
public:
    virtual ~V2PlaybackContent() = default;
    virtual QCoro::Task<MediaResponse> manifest(V2ManifestRequest request) = 0;
    virtual QCoro::Task<MediaResponse> segment(V2SegmentRequest request) = 0;
    /// A playable offline copy of the track exists for the active account.
    virtual bool hasLocalSnapshot(const std::string &trackId) const = 0;
    /// The account changed: drop every lookup and memo of the old one, synchronously.
    virtual void forgetAccount() = 0;
    /// Completes when the content's own work (the writes it chained) has stopped. Started before
    /// the handler cancels anything (`forgetAccount` follows at once), so it takes what it must
    /// wait for before it first suspends.
    virtual QCoro::Task<> quiesce() = 0;
    /// Fetches a segment of a registered track for an offline copy into the cache the player
    /// reads, and keeps it there. None when the track is not registered, no indexed segment
    /// matches `reference` or the track has no source of `kind`: the downloads fetch it
    /// themselves then. The default knows no track.
    virtual QCoro::Task<std::optional<V2DownloadSegmentResult>>
    downloadRegisteredSegment(std::shared_ptr<HttpCancelToken> cancellation,
                              std::function<void()> progress, V2DownloadSourceUri sourceUri,
                              std::string reference, SourceKind kind, std::string trackId);
};

/// What the media server hands the v2 handler.
struct V2PlaybackHandlerOptions
{
    /// The media download directory; the v2 cache lies below it.
    std::filesystem::path cacheRoot;
    V2UpstreamCallbacks callbacks;
    /// The HTTP client by default; tests may pass another.
    std::shared_ptr<V2UpstreamClient> client;
    std::shared_ptr<TimerSource> timers;
    std::function<std::chrono::steady_clock::time_point()> steadyClock;
};

/// The first handler of the media server: owns every path under /playback/v1/. It resolves the
/// registered track of a request, reads and checks its command token, binds segment requests to
/// the command whose manifest listed them, and hands the work to the manifest and segment logic.
/// An account change cancels all of its work; a released player or mirror lease cancels that
/// consumer's command. Main thread only; owned by the media server.
class V2PlaybackHandler final : public MediaRequestHandler
{
public:
    V2PlaybackHandler(V2PlaybackHandlerOptions options, PlaybackHandleRegistry &registry,
                      CloudGrantRegistry &grants);
    ~V2PlaybackHandler() override;
    V2PlaybackHandler(const V2PlaybackHandler &) = delete;
    V2PlaybackHandler &operator=(const V2PlaybackHandler &) = delete;

    /// The ending of the segment URLs the playlists name; a segment request may leave it out.
    static constexpr std::string_view segmentEnding = ".ts";

    /// True for every request whose path starts with /playback/v1/: its answer is final.
    static bool owns(const MediaRequest &request);
    /// Answers every request, 404 with an empty body for a path the handler does not own.
    QCoro::Task<MediaResponse> handle(std::shared_ptr<const MediaRequest> request) override;
    bool hasLocalSnapshot(const std::string &trackId) const;
    /// The content's download of a registered segment; none without content.
    QCoro::Task<std::optional<V2DownloadSegmentResult>>
    downloadRegisteredSegment(std::shared_ptr<HttpCancelToken> cancellation,
                              std::function<void()> progress, V2DownloadSourceUri sourceUri,
                              std::string reference, SourceKind kind, std::string trackId);
    /// Cancels everything and completes once every request being answered, the content's work
    /// and every shared fetch have stopped.
    QCoro::Task<> quiesce();

    /// Installs the manifest and segment logic. Without it, manifests answer 503 "manifest
    /// unavailable" and segments 404 "unknown segment": no source was read for them.
    void setContent(std::unique_ptr<V2PlaybackContent> content);

    /// The track's account is the registry's active one.
    bool isAccountCurrent(const RegisteredPlaybackTrack &track) const;
    /// The track's handle and id still resolve, to the same owner and epoch.
    bool isCurrent(const RegisteredPlaybackTrack &track) const;
    static MediaResponse supersededResponse();

    PlaybackHandleRegistry &registry() { return m_registry; }
    CloudGrantRegistry &grants() { return m_grants; }
    const PlaybackCacheLayout &cacheLayout() const { return m_layout; }
    const MediaCachePathResolver &legacyCache() const { return m_legacyCache; }
    const CanonicalManifestStore &manifestStore() const { return m_manifestStore; }
    const SegmentCacheMetadataStore &metadataStore() const { return m_metadataStore; }
    V2UpstreamSources &upstream() { return *m_upstream; }
    SharedSegmentFetchPool<bool> &fetchPool() { return m_fetchPool; }
    /// The command scopes held, for the gateway's and the tests' view of supersession.
    std::size_t commandScopeCount() const { return m_commandScopes.size(); }

private:
    struct CommandScope
    {
        PlaybackCommandToken token;
        std::shared_ptr<HttpCancelToken> cancellation;
    };

    QCoro::Task<MediaResponse> route(std::shared_ptr<const MediaRequest> request);
    bool activateCommand(const std::string &scopeKey, const PlaybackCommandToken &token);
    std::shared_ptr<HttpCancelToken>
    activeCommandCancellation(const std::string &scopeKey, const PlaybackCommandToken &token) const;
    void cancelActiveRequests();
    void cancelReleasedConsumer(const PlaybackLeasePtr &lease);
    MediaResponse unavailableManifest(const RegisteredPlaybackTrack &track) const;

    PlaybackHandleRegistry &m_registry;
    PlaybackCacheLayout m_layout;
    MediaCachePathResolver m_legacyCache;
    CanonicalManifestStore m_manifestStore;
    SegmentCacheMetadataStore m_metadataStore;
    CloudGrantRegistry &m_grants;
    std::unique_ptr<V2UpstreamSources> m_upstream;
    SharedSegmentFetchPool<bool> m_fetchPool;
    /// Keyed by handle id, NUL, consumer name.
    std::map<std::string, CommandScope> m_commandScopes;
    /// Every request being answered, settled when its answer is ready or failed.
    std::set<std::shared_ptr<SharedOutcome<bool>>> m_inFlight;
    std::unique_ptr<V2PlaybackContent> m_content;
    Subscription m_accountSubscription;
    Subscription m_releaseSubscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
