#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/first_value.h"
#include "core/stream/stream.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/download_connectivity.h"
#include "domain/features/downloads/download_disk_reconciliation.h"
#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/download_source_reachability.h"
#include "domain/features/downloads/live_playlist_refresh.h"
#include "domain/features/downloads/playlist_resolver.h"
#include "domain/features/downloads/segment_worker_pool.h"
#include "domain/features/downloads/session_download_deletion.h"
#include "domain/features/downloads/session_download_dependencies.h"
#include "domain/features/downloads/session_download_diagnostics.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/features/downloads/session_download_starts.h"
#include "domain/features/downloads/session_media_sync.h"
#include "domain/features/downloads/source_fallback.h"
#include "domain/features/downloads/source_outages.h"
#include "domain/models/download/download_records.h"
#include "domain/models/session/media.h"
#include "domain/models/session/session_enums.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

struct EntitySceneContainer;

/// Keeps whole sessions on this device for offline playback: every segment of every video of a
/// marked session is fetched by a pool of at most three workers shared by all sessions, from the
/// box or the cloud, each request under a watchdog, failed segments retried and then given up.
/// Marked sessions whose page is open or whose entity is active start by themselves, and follow
/// the reachability of the sources and the box's recordings. Main thread only; one per process.
/// The façade over its parts, which it builds, wires and owns: the running downloads, the
/// sources' reachability and pauses, the fallback over sources, playlists and live refresh, the
/// worker pool, progress, starts, media sync, reconciliation from disk, the reaction to
/// connectivity, deletion and diagnostics.
class SessionDownloadEngine
{
public:
    using ProgressResult = Result<SessionDownloadProgress>;
    using SessionWatch = SessionDownloadDependencies::SessionWatch;
    /// The worker side needs only the downloader; the public operations need the status service
    /// and the streams, which tests of the worker side may leave out.
    using Dependencies = SessionDownloadDependencies;

    explicit SessionDownloadEngine(Dependencies dependencies);
    ~SessionDownloadEngine();
    SessionDownloadEngine(const SessionDownloadEngine &) = delete;
    SessionDownloadEngine &operator=(const SessionDownloadEngine &) = delete;

    /// The session's progress; a new listener first gets the latest value (reconciling before
    /// anything is known).
    Stream<ProgressResult> watchProgress(const std::string &sessionId);
    /// Marks the session with `origin` and downloads its HLS videos, stopping a running download
    /// of it first. NotFound without HLS videos; the refusal when no playlist could be had and one
    /// was refused for its size; DownloadSourceNotReady when no playlist could be had although a
    /// source was reachable, NoDownloadSource when none was (the engine then retries by itself
    /// while the session is observed); success also when a stop overtook it. A manual start asks
    /// again for every playlist refused for its size.
    QCoro::Task<Result<void>> startSessionDownload(std::string sessionId, std::vector<Media> media,
                                                   DownloadOrigin origin);
    /// Stops the download and removes the mark; always succeeds.
    QCoro::Task<Result<void>> cancelSessionDownload(std::string sessionId);
    /// Stores the mark; an observed session then starts (or extends its download) by itself. A
    /// manual mark asks again for every playlist refused for its size.
    QCoro::Task<Result<void>> markForDownload(std::string sessionId, DownloadOrigin origin);
    /// Removes the mark only: a running download goes on.
    QCoro::Task<Result<void>> unmarkForDownload(std::string sessionId);
    QCoro::Task<Result<bool>> isSessionMarkedForDownload(std::string sessionId);
    /// None when never decided.
    QCoro::Task<Result<std::optional<bool>>> getSessionDownloadDecision(std::string sessionId);
    /// A session page was opened: follow its entity and start the session when it is marked.
    QCoro::Task<void> observeSession(std::string entityId, std::string sessionId);
    /// Follows the entity's sessions until disposal; once per entity.
    void activateEntity(const std::string &entityId);
    /// Moves the download focus of the running download holding the media to the segment under
    /// `position`.
    void reprioritize(const std::string &mediaId, std::chrono::microseconds position);
    /// Ends every timer, subscription, download and progress stream.
    void dispose();

    /// The one deletion of a session's local data: stops its download, then deletes the legacy
    /// folders and the v2 track data of every video of `media` and of every video its state rows
    /// name (so box-only recordings too), removes the rows and the mark, and shows it idle. An id
    /// that cannot name a folder is left out. When the file system refuses, the mark, the origin
    /// and the rows stay, so the session downloads again; the failure is an unknown one.
    QCoro::Task<Result<void>> deleteSessionDownloads(std::vector<Media> media,
                                                     std::string sessionId);
    /// The same routine over plain video ids, for callers that know a session's videos only by
    /// the ids its document lists (a legacy copy may have no state row to name it).
    QCoro::Task<Result<void>> deleteSessionDownloadsOf(std::vector<std::string> mediaIds,
                                                       std::string sessionId);
    /// Stops every download and every pending automatic start; the engine goes on following the
    /// sources, and a session marked afterwards downloads.
    QCoro::Task<void> stopAllDownloads();
    /// Deletes every download of this device without disposing the engine: stops them all,
    /// forgets every mark, deletes the files, removes every state row and origin together, and
    /// shows every progress stream idle.
    QCoro::Task<Result<void>> deleteAllDownloads();
    /// Every downloaded file, at logout when the files go too.
    Result<void> deleteCachedFiles();
    /// At logout: disposes the engine and forgets every mark; files, origins and rows stay.
    QCoro::Task<void> clearMetadata();
    /// What this device believes about the session's offline copy, for support: the mark, the
    /// latest progress, the sources, and per HLS video of `media` its model, progress and local
    /// playlist. Holds no URL, header or grant; creates no progress stream and writes nothing.
    QCoro::Task<Result<std::string>> exportSessionDiagnostics(std::vector<Media> media,
                                                              std::string sessionId);

    /// The pick rule: the oldest segment by playlist position (the focus media's first on equal
    /// positions), except that after `picksBetweenFocusTakes` other takes the first segment of
    /// the focus window goes first. None for an empty queue.
    static std::optional<SegmentPick> nextPendingPick(const ActiveDownloadState &state,
                                                      const SessionDownloadTiming &timing);
    /// The live refresh wait of a playlist of `segments` after `unchangedRefreshes` refreshes
    /// that brought nothing: a second per 240 segments, at least 1 s, at least 15 s once five
    /// refreshes in a row were unchanged.
    static std::chrono::milliseconds liveRefreshDelay(std::size_t segments, int unchangedRefreshes);
    /// The playlist name asked under a source's folder: its own name when that is a plain
    /// ".m3u8" one, else "stream.m3u8".
    static std::string remotePlaylistFilenameFor(const RemoteUrl &source);
    /// At most 30 segments with a media sequence above 0: a window an older version kept, never
    /// taken as a complete recording.
    static bool looksLikeBoundedLegacyManifest(const PlaylistParseResult &playlist);
    /// A video the engine downloads: an HLS format ("HlsHevc", "hls_h264", ...).
    static bool isHlsMedia(const Media &media);
    /// Every maximal run of `delivered` segments as one stretch of media time.
    static std::vector<DownloadedMediaRange>
    computeDownloadedRanges(const std::vector<SegmentInfo> &segments,
                            const std::set<std::string> &delivered);
    /// A video of which nothing is known on disk: its own duration as total, idle.
    static MediaDownloadProgress notDownloadedProgress(const Media &media);

private:
    friend struct SessionDownloadEngineProbe;

    QCoro::Task<void> onSessionsChanged(std::string entityId,
                                        std::vector<EntitySceneContainer> containers);

    Dependencies m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // A session or box stream can stop delivering once the App tears down (its database closes
    // first): the engine's reads of a first value end with it instead of waiting for good.
    FirstValueWaits m_firstValueWaits;
    TaskSet m_tasks;
    ActiveDownloads m_downloads;
    DownloadSourceReachability m_sources;
    DownloadProgressPublisher m_progress;
    SourceOutages m_outages;
    SourceFallback m_fallback;
    LivePlaylistRefresh m_liveRefresh;
    PlaylistResolver m_playlists;
    SegmentWorkerPool m_workers;
    SessionMediaSync m_mediaSync;
    SessionDownloadStarts m_starts;
    DownloadDiskReconciliation m_reconciliation;
    DownloadConnectivity m_connectivity;
    SessionDownloadDeletion m_deletion;
    SessionDownloadDiagnostics m_diagnostics;
    std::map<std::string, Subscription> m_entitySubscriptions;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
