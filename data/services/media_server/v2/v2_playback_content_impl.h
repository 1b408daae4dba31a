#pragma once

#include "data/services/media_server/v2/v2_playback_handler.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"

#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zavro {

/// Where one source serves a segment: the URI line as its playlist wrote it and that playlist's
/// own URI, against which it resolves.
struct V2SourceSegmentReference
{
    std::string uriText;
    QUrl base;

    QUrl resolved() const { return base.resolved(QUrl(QString::fromStdString(uriText))); }
};

/// Every source that listed a segment, and in which purposes' playlists it was seen.
struct V2IndexedSegment
{
    std::map<SourceKind, V2SourceSegmentReference> references;
    std::set<PlaybackManifestPurpose> purposes;
};

/// The outcome of one attempt to fetch a segment from one source.
enum class V2SegmentFetchResult { Success, Failure, GrantExpired };

/// The manifests and segments of the v2 handler: fetches each source's playlist, merges it into
/// the track's canonical manifest, writes the player's playlist with every segment pointing back
/// at this server, builds an offline view from the cache when no source answers, and fills the
/// cache one shared fetch per segment through a temporary file and a SHA-256 sidecar. Main
/// thread only; owned by the handler it is given.
class V2PlaybackContentImpl final : public V2PlaybackContent
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr auto segmentDeadline = std::chrono::seconds{30};
    static constexpr auto retryPause = std::chrono::milliseconds{250};
    static constexpr std::string_view legacyFormat = "HlsHevc";
    static constexpr std::string_view legacyPlaylistName = "playlist-vod.m3u8";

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
    struct TrackIndex
    {
        std::map<SourceKind, std::map<PlaybackManifestPurpose, HlsManifest>> manifests;
        std::map<SegmentKey, V2IndexedSegment> segments;
    };
    /// A regular file's size and modification time, as one stat gives them.
    struct ValidatedFile
    {
        std::uintmax_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;

        bool operator==(const ValidatedFile &) const = default;
    };

    QCoro::Task<std::optional<HlsManifest>> loadSourceManifest(PlaybackManifestPurpose purpose,
                                                               bool force,
                                                               RegisteredPlaybackTrack track,
                                                               PlaybackSourceDescriptor source);
    QCoro::Task<std::optional<QUrl>> manifestUri(PlaybackManifestPurpose purpose,
                                                 RegisteredPlaybackTrack track,
                                                 PlaybackSourceDescriptor source, bool renewGrant);
    /// Merges the playlist into the track's canonical manifest, one write per track at a time;
    /// false when the track stopped being current.
    QCoro::Task<Result<bool>> persistManifest(RegisteredPlaybackTrack track, HlsManifest manifest);
    /// The track's canonical manifest: the memo, else the stored one.
    QCoro::Task<std::optional<HlsManifest>> canonicalManifest(RegisteredPlaybackTrack track);
    QCoro::Task<> loadLegacyManifest(RegisteredPlaybackTrack track,
                                     PlaybackManifestPurpose purpose);
    std::optional<std::filesystem::path> legacySegmentFile(const std::string &trackId,
                                                           const V2IndexedSegment &segment);
    std::set<SegmentKey> locallyAvailableKeys(const RegisteredPlaybackTrack &track);
    void indexManifest(const RegisteredPlaybackTrack &track, SourceKind kind,
                       PlaybackManifestPurpose purpose, const HlsManifest &manifest,
                       const QUrl &base);
    void reportIneligibleSources(const RegisteredPlaybackTrack &track,
                                 PlaybackManifestPurpose purpose);
    MediaResponse unavailableManifest(const RegisteredPlaybackTrack &track) const;

    /// The cache file of a segment of the track, its directory derived once per track.
    Result<std::filesystem::path> segmentFile(const RegisteredPlaybackTrack &track,
                                              const SegmentKey &key);
    /// None when the file is missing or no regular file.
    static std::optional<ValidatedFile> fileState(const std::filesystem::path &file);
    bool isValidCacheFile(const std::filesystem::path &file, const SegmentKey &key,
                          const std::string &fetchKey);
    void rememberValid(const std::filesystem::path &file);
    MediaResponse fileResponse(const std::filesystem::path &file,
                               const RegisteredPlaybackTrack &track,
                               std::shared_ptr<HttpCancelToken> cancellation) const;
    MediaResponse segmentWait(const RegisteredPlaybackTrack &track) const;
    QCoro::Task<Result<bool>> fetchUntilDeadline(RegisteredPlaybackTrack track, SegmentKey key,
                                                 std::filesystem::path file, std::string fetchKey,
                                                 std::shared_ptr<HttpCancelToken> cancellation);
    QCoro::Task<bool> adoptLegacySegment(std::shared_ptr<HttpCancelToken> cancellation,
                                         V2IndexedSegment segment, SegmentKey key,
                                         RegisteredPlaybackTrack track, std::filesystem::path file);
    QCoro::Task<std::optional<V2SourceSegmentReference>>
    referenceFor(RegisteredPlaybackTrack track, SegmentKey key, PlaybackSourceDescriptor source);
    QCoro::Task<> refreshCloudSource(std::set<PlaybackManifestPurpose> purposes,
                                     RegisteredPlaybackTrack track,
                                     PlaybackSourceDescriptor source);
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
    /// Microseconds since the epoch, strictly growing within the process, so two fetches of one
    /// key never share a temporary name.
    std::int64_t temporaryStamp();
    bool stillWanted(const RegisteredPlaybackTrack &track,
                     const std::shared_ptr<HttpCancelToken> &cancellation) const;

    V2PlaybackHandler &m_handler;
    std::shared_ptr<TimerSource> m_timers;
    Clock m_clock;
    std::map<std::string, TrackIndex> m_index;
    /// The running canonical write per track, settled when it ends.
    std::map<std::string, std::shared_ptr<SharedOutcome<bool>>> m_persistChains;
    /// The canonical manifest per track as last written or read: a playlist is merged into it
    /// and only what it adds is written; nothing is read back (a live reload mostly repeats what
    /// is known).
    std::map<std::string, HlsManifest> m_canonical;
    std::set<std::string> m_manifestWaitDiagnostics;
    std::map<std::string, std::filesystem::path> m_legacyDirectories;
    std::map<std::filesystem::path, ValidatedFile> m_validated;
    /// The cache directory per owner, epoch and track.
    std::map<std::string, std::filesystem::path> m_trackDirectories;
    /// The fetch keys whose shared fetch is running: their files are being replaced, and a
    /// validity check in that moment must not delete what the fetch is completing.
    std::map<std::string, int> m_fetching;
    std::int64_t m_lastStamp = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
