#pragma once

#include "data/services/media_server/v2/v2_manifest_index.h"
#include "data/services/media_server/v2/v2_playback_handler.h"
#include "data/services/media_server/v2/v2_segment_cache.h"

#include "core/async/timer_source.h"

#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zavro {

/// The manifests and segments of the v2 handler: fetches each source's playlist, merges it into
/// the track's canonical manifest, writes the player's playlist with every segment pointing back
/// at this server, builds an offline view from the cache when no source answers, and fills the
/// cache one shared fetch per segment through a temporary file and a SHA-256 sidecar. Main
/// thread only; owned by the handler it is given. The manifests are kept by a
/// `V2ManifestIndex`, the segment files by a `V2SegmentCache`; this class answers the requests
/// with them.
class V2PlaybackContentImpl final : public V2PlaybackContent
{
public:
    using Clock = V2SegmentCache::Clock;
    static constexpr auto segmentDeadline = std::chrono::seconds{30};
    static constexpr auto retryPause = std::chrono::milliseconds{250};
    static constexpr std::string_view legacyFormat = V2ManifestIndex::legacyFormat;
    static constexpr std::string_view legacyPlaylistName = V2ManifestIndex::legacyPlaylistName;

    /// Qt timers and the monotonic clock unless others are given (tests pass virtual ones).
    explicit V2PlaybackContentImpl(V2PlaybackHandler &handler,
                                   std::shared_ptr<TimerSource> timers = {}, Clock clock = {});
    ~V2PlaybackContentImpl() override;
    V2PlaybackContentImpl(const V2PlaybackContentImpl &) = delete;
    V2PlaybackContentImpl &operator=(const V2PlaybackContentImpl &) = delete;

    QCoro::Task<MediaResponse> manifest(V2ManifestRequest request) override;
    QCoro::Task<MediaResponse> segment(V2SegmentRequest request) override;
    bool hasLocalSnapshot(const std::string &trackId) const override;
    void forgetAccount() override;
    QCoro::Task<> quiesce() override;
    QCoro::Task<std::optional<V2DownloadSegmentResult>>
    downloadRegisteredSegment(std::shared_ptr<HttpCancelToken> cancellation,
                              std::function<void()> progress, V2DownloadSourceUri sourceUri,
                              std::string reference, SourceKind kind, std::string trackId) override;

    /// The file name two segment references are compared by: a signed URL's "path" parameter,
    /// else the URL's path, else the text, decoded, up to its last "/". Empty for an empty text.
    static std::string segmentIdentity(const std::string &reference);

    /// The player's playlist of a manifest: its header, each segment's tags and local URI, the
    /// end tag when `endList` is set or the manifest is finalized.
    static std::string localPlaylist(const HlsManifest &manifest, bool endList,
                                     const std::optional<PlaybackCommandToken> &token,
                                     SegmentFetchConsumer consumer);
    /// "../segments/<encoded key>.ts" with "consumer", "command_scope" and "command_generation"
    /// in that order when they apply.
    static std::string localSegmentReference(const SegmentKey &key, SegmentFetchConsumer consumer,
                                             const std::optional<PlaybackCommandToken> &token);
    /// A grant URL with "live.m3u8" as its last path segment, scheme, host and query kept.
    static QUrl liveManifestUri(const QUrl &uri);

    /// The segment as the source indexes know it; none before a playlist listed it.
    std::optional<V2IndexedSegment> indexedSegment(const RegisteredPlaybackTrack &track,
                                                   const SegmentKey &key) const;
    /// One attempt at one source that ends by `deadline`, writing `file` and its sidecar; the
    /// registry-backed downloads call it too.
    QCoro::Task<V2SegmentFetchResult> fetchSegment(std::shared_ptr<HttpCancelToken> cancellation,
                                                   std::chrono::steady_clock::time_point deadline,
                                                   SegmentKey key, RegisteredPlaybackTrack track,
                                                   PlaybackSourceDescriptor source, QUrl uri,
                                                   std::filesystem::path file);

private:
    std::set<SegmentKey> locallyAvailableKeys(const RegisteredPlaybackTrack &track);
    MediaResponse unavailableManifest(const RegisteredPlaybackTrack &track) const;
    QCoro::Task<Result<bool>> fetchUntilDeadline(RegisteredPlaybackTrack track, SegmentKey key,
                                                 std::filesystem::path file, std::string fetchKey,
                                                 std::shared_ptr<HttpCancelToken> cancellation);
    static QCoro::Task<bool> authorizeDownload(V2PlaybackHandler *handler,
                                               RegisteredPlaybackTrack track,
                                               V2DownloadSourceUri sourceUri,
                                               std::shared_ptr<std::optional<QUrl>> granted);
    QCoro::Task<Result<bool>>
    fetchDownloaded(std::shared_ptr<bool> alive, RegisteredPlaybackTrack track, SegmentKey key,
                    std::filesystem::path file, PlaybackSourceDescriptor source,
                    std::shared_ptr<std::optional<QUrl>> granted, std::chrono::milliseconds budget,
                    std::shared_ptr<HttpCancelToken> cancellation);
    static QCoro::Task<std::optional<V2DownloadSegmentResult>>
    promoteDownloaded(std::shared_ptr<bool> alive, V2PlaybackHandler *handler,
                      RegisteredPlaybackTrack track, SegmentKey key, std::filesystem::path file,
                      std::function<void()> progress);
    QCoro::Task<> cancelableDelay(std::chrono::milliseconds duration,
                                  std::shared_ptr<HttpCancelToken> cancellation);

    V2PlaybackHandler &m_handler;
    std::shared_ptr<TimerSource> m_timers;
    Clock m_clock;
    V2SegmentCache m_cache;
    V2ManifestIndex m_manifests;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
