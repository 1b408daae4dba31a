#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "data/services/download/download_grants.h"
#include "data/services/download/download_playlist_parser.h"
#include "data/services/download/download_transport.h"
#include "data/services/download/media_download_folder.h"
#include "data/services/http_headers.h"
#include "data/services/media_cache/live_cache_lru.h"
#include "domain/features/downloads/segment_download_service.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QUrl;

namespace zavro {

class MediaServerImpl;

/// What the segment downloader works with; every collaborator may be absent.
struct SegmentDownloaderOptions
{
    /// The media download folder: root / media id / format folder / files.
    std::filesystem::path downloadRoot;
    /// The cloud API's base URL; none when no configuration is registered, and then no URL is
    /// a cloud URL.
    std::optional<std::string> cloudBaseUrl;
    /// Origins ("https://host:port") of the object storage the cloud's signed URLs lead to; an
    /// absolute segment URL may go there besides its playlist's own origin and the cloud.
    std::vector<std::string> storageOrigins;
    /// "user-agent", "App-Version" and "X-App-Build" of this installation.
    HttpHeaders identityHeaders;
    std::shared_ptr<CloudGrantRegistry> grants;
    std::shared_ptr<MediaCacheRepositoryImpl> cacheRevision;
    std::function<std::shared_ptr<MediaServerImpl>()> mediaServer;
    std::function<std::shared_ptr<AuthStateRepository>()> authState;
    /// Re-establishes the account session; true when one came back.
    std::function<QCoro::Task<bool>()> refreshSession;
    /// Loads a media's signed cloud playlist URL; by default the cloud's download-url call with
    /// the signed-in account's token (tests may pass another).
    std::function<QCoro::Task<Result<std::string>>(std::string mediaId)> capabilityLoader;
    /// For the cloud connection of the default capability loader.
    const BaseGlobals *globals = nullptr;
    std::int64_t liveCacheBytes = LiveCacheLru::defaultMaxBytes;
    /// The most one segment may take, whatever its duration says.
    std::int64_t segmentBytesCeiling = std::int64_t{512} << 20;
    /// The storage budget's latest reading; a transfer stops once the downloads would pass its
    /// headroom. None (or no function) means no budget is known.
    std::function<std::optional<StorageBudget>()> storageBudget;
    /// The silence watch, the playlist budget, the capability wait and the HTTP time-outs.
    std::shared_ptr<TimerSource> timers;
};

/// Fetches playlists and segments of the session downloads from the recorder box, the cloud or
/// its object storage into the per-media cache, keeps the media's signed cloud URLs current, and
/// turns every transport error into the one failure the download engine acts on. Segment bodies
/// are streamed into a temporary file and renamed onto their name only once complete and
/// plausible; a failure leaves no temporary file. Peer names become paths only through SafePath,
/// and an absolute segment URL goes only to its playlist's origin, the cloud or the storage.
/// The façade over its parts: the grants (`DownloadGrants`), the traffic (`DownloadTransport`) and
/// the folder on disk (`MediaDownloadFolder`). Main thread only; one per process.
class SegmentDownloader final : public SegmentDownloadService
{
public:
    static constexpr auto connectTimeout = DownloadTransport::connectTimeout;
    static constexpr auto receiveTimeout = DownloadTransport::receiveTimeout;
    static constexpr auto playlistFetchBudget = DownloadTransport::playlistFetchBudget;
    /// No byte yet after this long, or no further byte for `chunkSilence`, ends a transfer.
    static constexpr auto firstChunkSilence = DownloadTransport::firstChunkSilence;
    static constexpr auto chunkSilence = DownloadTransport::chunkSilence;
    /// A segment may be this many times what its duration takes at the assumed peak rate; the
    /// playlists carry no rate of their own, so the peak is a generous one for the box's video.
    static constexpr std::int64_t assumedPeakBitsPerSecond = 40'000'000;
    static constexpr std::int64_t segmentSizeFactor = 4;
    /// The least bound of a segment, however short its playlist's target duration; also the
    /// bound of a segment of a playlist without one, which states no length to go by.
    static constexpr std::int64_t segmentBytesFloor = std::int64_t{16} << 20;

    /// The bytes a segment of `duration` may have: its size at the assumed peak rate times the
    /// factor, at least the floor, at most `ceiling`; the ceiling for an unknown duration (0).
    static std::int64_t segmentByteBound(std::chrono::microseconds duration, std::int64_t ceiling);

    explicit SegmentDownloader(SegmentDownloaderOptions options);
    ~SegmentDownloader() override;
    SegmentDownloader(const SegmentDownloader &) = delete;
    SegmentDownloader &operator=(const SegmentDownloader &) = delete;

    QCoro::Task<Result<std::int64_t>>
    downloadSegment(std::shared_ptr<SegmentRequestCancellation> cancellation,
                    std::string formatType, std::optional<SegmentRequestHeaders> headers,
                    std::string mediaId, std::function<void()> onProgress, std::string baseUrl,
                    std::string segment, std::chrono::microseconds targetDuration) override;
    QCoro::Task<std::optional<Result<std::int64_t>>>
    downloadRegisteredSegment(std::shared_ptr<SegmentRequestCancellation> cancellation,
                              std::string mediaId, std::function<void()> onProgress,
                              std::string baseUrl, std::string segment,
                              MediaSource source) override;
    QCoro::Task<Result<std::string>>
    downloadPlaylist(std::string formatType, std::optional<SegmentRequestHeaders> headers,
                     std::string mediaId, std::string remoteFilename, std::string baseUrl,
                     std::optional<std::string> saveAsFilename) override;
    Result<PlaylistParseResult> parsePlaylistContent(const std::string &text) const override;
    QCoro::Task<Result<PlaylistParseResult>> parsePlaylistInBackground(std::string text) override;

    std::optional<std::string> readLocalPlaylist(const std::string &formatType,
                                                 const std::string &mediaId,
                                                 const std::string &fileName) override;
    Result<void> writeLocalPlaylist(const std::string &content, const std::string &fileName,
                                    const std::string &formatType,
                                    const std::string &mediaId) override;
    Result<void> deleteLocalPlaylist(const std::string &formatType, const std::string &mediaId,
                                     const std::string &fileName) override;

    QCoro::Task<bool> recoverAuthorization(std::string mediaId, MediaSource source) override;
    QCoro::Task<std::optional<std::string>> resolveCloudPlaylistUrl(std::string mediaId) override;

    Result<void> deleteAllMedia() override;
    Result<void> deleteMediaDirectory(const std::string &mediaId) override;
    Result<void> deleteV2TrackData(const std::string &trackId) override;

    /// The grant a signed playlist URL carries: the path segment before its last
    /// "stream.m3u8"; none without one or when that is the first segment.
    static std::optional<std::string> manifestGrant(const std::string &capability);
    /// The URL with its query reduced to "grant" (the capability's) and "path", when it has a
    /// "path" and another grant; else unchanged.
    static std::string replaceDownloadGrant(const std::string &url, const std::string &capability);
    /// Every line that is an absolute URL becomes its stable segment file name, and every
    /// relative path its last name (percent-encoded); every other line stays exactly as it is.
    static std::string localizePlaylist(const std::string &text);

private:
    using TransferLimit = DownloadTransport::TransferLimit;

    bool isCloudUrl(const QUrl &url) const;
    /// Where a segment of a playlist under `baseUrl` may be fetched from.
    bool isAllowedSegmentOrigin(const QUrl &url, const std::string &baseUrl,
                                const std::string &mediaId) const;
    HttpHeaders requestHeaders(const std::optional<SegmentRequestHeaders> &headers, const QUrl &url,
                               const std::string &baseUrl) const;
    QCoro::Task<std::optional<QUrl>> authorizedSegmentUrl(std::shared_ptr<bool> alive,
                                                          MediaSource source, std::string mediaId,
                                                          std::string kept);

    SegmentDownloaderOptions m_options;
    DownloadTransport m_transport;
    DownloadGrants m_grants;
    MediaDownloadFolder m_folder;
    DownloadPlaylistParser m_parser;
    LiveCacheLru m_trim;
    std::int64_t m_tempCounter = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
    ZavroLogger m_log{"SegmentDownloader"};
};

} // namespace zavro
