#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/first_value.h"
#include "core/stream/stream.h"
#include "domain/features/downloads/download_backpressure.h"
#include "domain/features/downloads/segment_download_service.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/models/download/download_records.h"
#include "domain/models/session/media.h"
#include "domain/models/session/session.h"
#include "domain/models/session/session_enums.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DownloadStateRepository;
class DownloadStatusService;
class OneShotTimer;
class OnlineStateRepository;
class TimerSource;
class WatchBoxRecordingsUseCase;
class WatchEntitySceneContainersUseCase;
struct BoxRecording;
struct EntitySceneContainer;
struct OnlineState;
template <typename T> class BehaviorSubject;
template <typename T> class SharedOutcome;

/// One segment waiting for a worker.
struct DownloadQueueItem
{
    std::string mediaId;
    SegmentInfo segment;

    /// Media id, "/", file name: one segment of one media, whichever playlist listed it.
    std::string key() const { return mediaId + "/" + segment.filename; }
    bool operator==(const DownloadQueueItem &) const = default;
};

/// The segments of one session waiting for a worker, in arrival order, each key at most once.
class SegmentQueue
{
public:
    /// False, and nothing changes, when the key is queued already.
    bool add(DownloadQueueItem item);
    /// The items with new keys go to the front, in their order.
    void insertAll(const std::vector<DownloadQueueItem> &items);
    DownloadQueueItem removeAt(std::size_t index);
    void clear();
    bool isEmpty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }
    const DownloadQueueItem &at(std::size_t index) const { return m_items.at(index); }
    const std::vector<DownloadQueueItem> &items() const { return m_items; }

private:
    std::vector<DownloadQueueItem> m_items;
    std::set<std::string> m_keys;
};

/// The engine's times and limits; tests pass shorter or virtual ones.
struct SessionDownloadTiming
{
    /// A segment request that reports no progress for this long is cancelled as stalled.
    std::chrono::milliseconds quietLimit{std::chrono::seconds{60}};
    /// The registered path fetches through the media server, whose own waits are longer.
    std::chrono::milliseconds registeredQuietLimit{std::chrono::seconds{360}};
    /// The n-th failed attempt of a segment is retried after n times this.
    std::chrono::milliseconds retryStep{std::chrono::seconds{2}};
    int maxAttempts = 3;
    /// Takes from the focus window: at least every (this + 1)-th take.
    int picksBetweenFocusTakes = 2;
    /// The focus window: this many playlist positions from the playhead on.
    std::int64_t focusWindow = 10;
    /// The waits before the automatic start of a session whose playlists could not be had is
    /// tried again; after the last one the engine waits for a change of the sources.
    std::vector<std::chrono::milliseconds> autoStartRetryDelays{
        std::chrono::seconds{3}, std::chrono::seconds{5}, std::chrono::seconds{10},
        std::chrono::seconds{30}, std::chrono::seconds{60}};
    /// An unchanged session list resolves a failing media again only after this long, so a stream
    /// of equal lists does not ask the sources over and over.
    std::chrono::milliseconds mediaSyncInterval{std::chrono::seconds{15}};
    /// A source's playlist refused for its size is asked again only after this wait, doubled at
    /// each further refusal up to the cap and jittered, or at once when the user starts or marks
    /// a download: no retry, reconnect or session update would bring a smaller one.
    std::chrono::milliseconds refusedPlaylistRetry{std::chrono::minutes{10}};
    std::chrono::milliseconds refusedPlaylistRetryCap{std::chrono::hours{4}};
    /// Throttled progress of one session goes out at most this often.
    std::chrono::milliseconds emitInterval{250};
    /// A lower session status shows only once it held this long.
    std::chrono::milliseconds statusHold{std::chrono::seconds{2}};
    /// Progress whose statuses did not change is persisted at most this often.
    std::chrono::milliseconds persistInterval{std::chrono::seconds{5}};
};

/// The state of one session whose download runs: its media's playlists, sources and headers, the
/// queue and everything in flight, what is on disk, what failed, and the focus. Per-media maps
/// are keyed by the media id. `mediaResolutions` and `lastMediaSyncAt` are the media resolution's
/// bookkeeping (called the session's media map and last sync time elsewhere).
struct ActiveDownloadState
{
    std::string sessionId;
    std::map<std::string, std::vector<SegmentInfo>> segmentsByMedia;
    std::map<std::string, std::string> formatByMedia;
    std::map<std::string, std::vector<RemoteUrl>> remoteUrlsByMedia;
    std::map<std::string, std::optional<SegmentRequestHeaders>> headersByMedia;
    SegmentQueue queue;
    std::set<std::string> inFlightKeys;
    std::set<std::shared_ptr<SegmentRequestCancellation>> activeCancellations;
    bool stallReported = false;
    std::map<std::string, std::set<std::string>> deliveredByMedia;
    std::map<std::string, bool> manifestFinalByMedia;
    std::map<std::string, bool> legacyManifestByMedia;
    std::map<std::string, std::set<std::string>> invalidByMedia;
    /// Media whose playlist could not be had yet; they show as not downloaded.
    std::map<std::string, Media> unresolvedMedia;
    /// Of those, the ones whose playlist was refused for its size, with the refusal.
    std::map<std::string, Failure> refusedPlaylistByMedia;
    /// Filename to absolute URL, from the media's cloud playlist; an empty map means the cloud
    /// playlist names its segments relatively.
    std::map<std::string, std::map<std::string, std::string>> cloudSegmentUrlsByMedia;
    /// One cloud playlist fetch per media at a time, shared by every worker that needs it.
    std::map<std::string, std::shared_ptr<SharedOutcome<Result<PlaylistParseResult>>>>
        cloudManifestJobs;
    std::map<std::string, int> attempts;
    std::map<std::string, std::map<std::string, SegmentInfo>> failedByMedia;
    /// The target duration of the media's playlist, which bounds the size of its segments.
    std::map<std::string, std::chrono::seconds> targetDurationByMedia;
    std::map<std::string, std::map<std::string, Failure>> failuresByMedia;
    /// Given-up segments already reported in the log, each once.
    std::map<std::string, std::set<std::string>> reportedFailuresByMedia;
    std::map<int, std::unique_ptr<OneShotTimer>> retryTimers;
    int pendingRetries = 0;
    BatchAuthorization authorization = BatchAuthorization::Granted;
    bool authorizationRefreshTried = false;
    std::vector<DownloadQueueItem> heldItems;
    std::map<std::string, std::int64_t> bytesByMedia;
    std::map<std::string, std::unique_ptr<OneShotTimer>> liveRefreshTimers;
    std::map<std::string, std::string> lastPlaylistTextByMedia;
    /// Live refreshes in a row that brought nothing new.
    std::map<std::string, int> unchangedRefreshes;
    std::optional<std::string> focusMediaUuid;
    std::int64_t focusIndex = 0;
    int picksSinceFocus = 2;
    int activeWorkers = 0;
    bool retired = false;
    /// One playlist resolution per media at a time; concurrent callers share its answer (whether
    /// a source of the media is reachable).
    std::map<std::string, std::shared_ptr<SharedOutcome<bool>>> mediaResolutions;
    std::optional<std::chrono::steady_clock::time_point> lastMediaSyncAt;
    std::unique_ptr<OneShotTimer> emitTimer;
    bool emitPending = false;
    DownloadStatus emittedStatus = DownloadStatus::Idle;
    std::unique_ptr<OneShotTimer> statusHoldTimer;
    /// The next emission may show a lower status at once: the hold ran out, or the media changed.
    bool statusHoldExpired = false;

    ActiveDownloadState();
    ~ActiveDownloadState();
    ActiveDownloadState(ActiveDownloadState &&) noexcept;
    ActiveDownloadState &operator=(ActiveDownloadState &&) noexcept;
};

/// The position in the queue the next take would remove, and whether it comes from the focus
/// window.
struct SegmentPick
{
    std::size_t index = 0;
    bool focusTake = false;

    bool operator==(const SegmentPick &) const = default;
};

/// Keeps whole sessions on this device for offline playback: every segment of every video of a
/// marked session is fetched by a pool of at most three workers shared by all sessions, from the
/// box or the cloud, each request under a watchdog, failed segments retried and then given up.
/// Marked sessions whose page is open or whose entity is active start by themselves, and follow
/// the reachability of the sources and the box's recordings. Main thread only; one per process.
class SessionDownloadEngine
{
public:
    using ProgressResult = Result<SessionDownloadProgress>;
    /// One session with its videos; the first value of the stream is what the engine reads.
    using SessionWatch =
        std::function<Stream<Result<Session>>(std::string entityId, std::string sessionId)>;

    /// The worker side needs only the downloader; the public operations need the status service
    /// and the streams, which tests of the worker side may leave out.
    struct Dependencies
    {
        SegmentDownloadService &downloader;
        std::shared_ptr<TimerSource> timers;
        /// The stopwatch of the request watch, the throttles and the media synchronisation.
        DownloadClock clock = std::chrono::steady_clock::now;
        SessionDownloadTiming timing = {};
        DownloadStatusService *statusService = nullptr;
        SessionWatch watchSession = {};
        WatchBoxRecordingsUseCase *watchBoxRecordings = nullptr;
        WatchEntitySceneContainersUseCase *watchEntitySceneContainers = nullptr;
        OnlineStateRepository *onlineState = nullptr;
        /// Per-video download state rows; none when no store is registered.
        DownloadStateRepository *stateRepository = nullptr;
        /// Origins ("https://host:port") of the cloud API and of the object storage its signed
        /// URLs lead to: a cloud source elsewhere counts as unreachable.
        std::vector<std::string> cloudOrigins = {};
        /// The time a diagnostics document is stamped with.
        std::function<std::chrono::system_clock::time_point()> wallClock =
            std::chrono::system_clock::now;
    };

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
    struct RequestWatch;
    using StatePtr = std::shared_ptr<ActiveDownloadState>;
    using SegmentFetch =
        std::function<QCoro::Task<Result<std::int64_t>>(std::shared_ptr<RequestWatch>)>;
    template <typename T>
    using SourceRequest = std::function<QCoro::Task<Result<T>>(const RemoteUrl &)>;
    using Job = SharedOutcome<bool>;
    /// A source's playlist of one video refused for its size, and when it may be asked again.
    struct PlaylistRefusal
    {
        Failure failure;
        int refusals = 0;
        std::chrono::steady_clock::time_point retryAt;
    };
    using PlaylistSourceKey = std::pair<MediaFormatKey, MediaSource>;

    // Lifecycle, marks and automatic start.
    /// What `startSessionDownload` does, for the user and for the automatic start alike.
    QCoro::Task<Result<void>> startDownload(std::string sessionId, std::vector<Media> media,
                                            DownloadOrigin origin);
    QCoro::Task<bool> addMedia(StatePtr state, Media media);
    QCoro::Task<void> runResolution(std::shared_ptr<bool> alive, StatePtr state, Media media,
                                    std::shared_ptr<Job> job);
    void afterMediaResolved(ActiveDownloadState &state);
    void emitIdleProgress(const std::string &sessionId,
                          DownloadStatus emptyStatus = DownloadStatus::Reconciling,
                          bool sourceUnavailable = true);
    QCoro::Task<void> stopSessionDownload(std::string sessionId);
    QCoro::Task<void> tryAutoStartDownload(std::string entityId, std::string sessionId,
                                           std::string reason,
                                           DownloadOrigin origin = DownloadOrigin::Manual);
    void scheduleAutoStartRetry(const std::string &sessionId);
    void clearAutoStartRetry(const std::string &sessionId);
    QCoro::Task<void> onSessionsChanged(std::string entityId,
                                        std::vector<EntitySceneContainer> containers);
    int stopGeneration(const std::string &sessionId) const;
    bool isCurrentDownload(const StatePtr &state) const;
    /// The videos of `media` the engine downloads, in their order; an id that cannot name a
    /// folder is left out with a warning.
    std::vector<Media> downloadableMedia(const std::vector<Media> &media) const;

    // Reconciliation from disk.
    /// Publishes what the disk holds for the session's videos unless it downloads; one
    /// reconciliation per session at a time, later callers wait for the running one.
    QCoro::Task<void> reconcileSessionFromDisk(std::string entityId, std::string sessionId,
                                               std::string reason);
    QCoro::Task<void> runReconcileJob(std::shared_ptr<bool> alive, std::string entityId,
                                      std::string sessionId, std::string reason,
                                      std::shared_ptr<Job> job);
    QCoro::Task<void> doReconcileSessionFromDisk(std::string entityId, std::string sessionId,
                                                 std::string reason);
    /// The local playlist under the playlist lock: the canonical name first, then the legacy
    /// ones, which `promoteLegacy` renames to the canonical one.
    QCoro::Task<std::optional<std::string>>
    readLocalPlaylist(std::string formatType, std::string mediaId, bool promoteLegacy);

    // Media of a session and its synchronisation.
    QCoro::Task<std::optional<std::vector<Media>>>
    sessionMedia(std::string entityId, std::string sessionId, std::string label);
    QCoro::Task<void> syncSessionMedia(std::string entityId, std::string sessionId,
                                       std::string reason);
    QCoro::Task<void> runMediaSyncJob(std::shared_ptr<bool> alive, std::string entityId,
                                      std::string sessionId, std::string reason,
                                      std::shared_ptr<Job> job);
    QCoro::Task<void> runMediaSync(std::string entityId, std::string sessionId, std::string reason);
    bool sessionMediaMayHaveChanged(const std::string &sessionId,
                                    const std::vector<MediaInterval> &videoIntervals,
                                    const ActiveDownloadState &state);

    // Playlists and live refresh.
    QCoro::Task<bool> resolveAndQueueMedia(StatePtr state, Media media);
    QCoro::Task<std::vector<RemoteUrl>> withCloudSource(std::string mediaId,
                                                        std::vector<RemoteUrl> sources);
    QCoro::Task<Result<PlaylistParseResult>>
    resolvePlaylistLocked(std::string formatType, std::optional<SegmentRequestHeaders> headers,
                          std::string mediaId, std::vector<RemoteUrl> sources);
    std::optional<std::string> readCanonicalPlaylistLocked(const std::string &formatType,
                                                           const std::string &mediaId,
                                                           bool promoteLegacy = true);
    /// From the first source that answers; a source whose refusal for size still holds is not
    /// asked, and that refusal is the answer when no other source is reachable.
    QCoro::Task<Result<std::string>> fetchPlaylist(std::string formatType,
                                                   std::optional<SegmentRequestHeaders> headers,
                                                   std::string mediaId,
                                                   std::vector<RemoteUrl> sources,
                                                   std::optional<std::string> saveAs);
    /// One source's playlist, or its refusal for size while that holds; notes the answer.
    QCoro::Task<Result<std::string>> fetchPlaylistFrom(std::string formatType,
                                                       std::optional<SegmentRequestHeaders> headers,
                                                       std::string mediaId, RemoteUrl source,
                                                       std::optional<std::string> saveAs);
    /// The refusal for size of the source's playlist of the media while its back-off runs.
    std::optional<Failure> heldPlaylistRefusal(const std::string &mediaId,
                                               const std::string &formatType,
                                               MediaSource source) const;
    /// Starts or lengthens the back-off of a refusal for size; a playlist that came ends it.
    void notePlaylistAnswer(const std::string &mediaId, const std::string &formatType,
                            MediaSource source, const Result<std::string> &answer);
    /// The user asked for a download: every refused playlist may be asked again at once.
    void forgetPlaylistRefusals();
    QCoro::Task<Result<PlaylistParseResult>> cloudManifest(StatePtr state, std::string mediaId,
                                                           RemoteUrl source);
    QCoro::Task<void>
    runCloudManifest(std::shared_ptr<bool> alive, StatePtr state, std::string mediaId,
                     RemoteUrl source,
                     std::shared_ptr<SharedOutcome<Result<PlaylistParseResult>>> job);
    void startLiveRefresh(const StatePtr &state, const std::string &mediaId);
    void scheduleLiveRefresh(const StatePtr &state, const std::string &mediaId);
    QCoro::Task<void> liveRefreshTick(std::shared_ptr<bool> alive, StatePtr state,
                                      std::string mediaId);
    QCoro::Task<bool> refreshLivePlaylistLocked(StatePtr state, std::string mediaId);
    void countUnchangedRefresh(ActiveDownloadState &state, const std::string &mediaId);
    void stopLiveRefresh(ActiveDownloadState &state, const std::string &mediaId);

    // Worker pool and segment transfer.
    void pumpGlobalWorkers();
    QCoro::Task<void> runPooledWorker(std::shared_ptr<bool> alive, StatePtr state);
    QCoro::Task<void> runWorker(StatePtr state);
    QCoro::Task<Result<std::int64_t>> fetchSegment(std::shared_ptr<bool> alive, StatePtr state,
                                                   DownloadQueueItem item, MediaSource kind,
                                                   std::string rootUrl,
                                                   std::shared_ptr<RequestWatch> watch);
    void recordOutcome(const StatePtr &state, const DownloadQueueItem &item,
                       const Result<std::int64_t> &outcome);
    void enqueue(ActiveDownloadState &state, DownloadQueueItem item);
    DownloadQueueItem takeNextPending(ActiveDownloadState &state);
    void scheduleSegmentRetry(ActiveDownloadState &state, DownloadQueueItem item,
                              std::chrono::milliseconds delay);
    void markFailed(ActiveDownloadState &state, const DownloadQueueItem &item);
    void onSegmentDelivered();
    void checkCompleted(ActiveDownloadState &state);
    /// Stops a session's download: nothing may start or be recorded for it any more.
    void retire(ActiveDownloadState &state, const std::string &reason);

    // Source fallback and request watch.
    template <typename T>
    QCoro::Task<Result<T>> downloadWithUrlFallback(std::vector<RemoteUrl> sources,
                                                   SourceRequest<T> request);
    QCoro::Task<Result<std::int64_t>> watchedRequest(StatePtr state, DownloadQueueItem item,
                                                     MediaSource kind, std::string url,
                                                     SegmentFetch request);
    QCoro::Task<void>
    runWatchedRequest(std::shared_ptr<bool> alive, std::shared_ptr<RequestWatch> watch,
                      DownloadQueueItem item, SegmentFetch request,
                      std::shared_ptr<SharedOutcome<Result<std::int64_t>>> outcome);
    void reportStall(ActiveDownloadState &state, const DownloadQueueItem &item,
                     const RemoteUrl &source, std::chrono::seconds quiet);
    /// How the segment is asked from that source: its playlist's absolute URL, else its file
    /// name, else for the cloud the signed URL from the media's cloud playlist.
    QCoro::Task<Result<std::string>> segmentReference(StatePtr state, DownloadQueueItem item,
                                                      RemoteUrl source);
    bool isSourceConnected(MediaSource source) const;
    /// Connected, and an http(s) URL on the connected box's origin or a cloud origin.
    bool isSourceReachable(const RemoteUrl &source) const;
    bool isAnySourceAvailable(const std::vector<RemoteUrl> &sources) const;
    /// "scheme://host[:port]" of an http or https URL, lower-cased; none for anything else.
    static std::optional<std::string> originOf(const std::string &url);

    // Source outages, throttling and authorisation recovery.
    void onSourceOutage(MediaSource source, const Failure &failure);
    /// `requestedAt` is when the answering request was sent; none for a report of the online
    /// state, which always ends the outage.
    void endSourceOutage(MediaSource source, const std::string &reason,
                         std::optional<std::chrono::steady_clock::time_point> requestedAt);
    /// Whether the segment goes back to the queue without an attempt: no answer at all, or a
    /// gateway that could not reach the source behind it.
    static bool isSourceOutage(const Failure &failure);
    /// Its back-off runs, or its outage is open and the one probe to it is under way.
    bool isSourcePaused(MediaSource source);
    std::chrono::milliseconds remainingSourcePause(MediaSource source);
    /// Whether the segment the session would take next has a connected source that no outage
    /// pauses; arms the resume timer when only paused ones are left.
    bool firstPendingSourceIsAvailable(ActiveDownloadState &state);
    void armOutageResume(const std::vector<MediaSource> &sources);
    void onThrottled(ActiveDownloadState &state, DownloadQueueItem item, const Failure &failure);
    bool isThrottled();
    void onAuthorizationFailure(const StatePtr &state, DownloadQueueItem item,
                                const Failure &failure);
    QCoro::Task<void> recoverAuthorization(std::shared_ptr<bool> alive, StatePtr state,
                                           std::string mediaId, Failure failure);
    void denyAuthorization(ActiveDownloadState &state, const Failure &failure);

    // Progress emission and persistence.
    void scheduleEmitProgress(ActiveDownloadState &state);
    void emitProgress(ActiveDownloadState &state);
    SessionDownloadProgress computeProgress(ActiveDownloadState &state);
    DownloadStatus resolveEmittedStatus(ActiveDownloadState &state, DownloadStatus status);
    std::set<std::string> unavailableTail(const ActiveDownloadState &state,
                                          const std::string &mediaId) const;
    void reportSettledFailures(ActiveDownloadState &state, const std::string &mediaId,
                               const std::set<std::string> &tail);
    std::vector<MediaDownloadProgress> unresolvedMediaProgress(const ActiveDownloadState &state);
    void publishProgress(const SessionDownloadProgress &progress);
    QCoro::Task<void> runStateWrite(std::shared_ptr<bool> alive, std::shared_ptr<Job> previous,
                                    std::shared_ptr<Job> mine, SessionDownloadProgress progress,
                                    std::string signature,
                                    std::chrono::steady_clock::time_point queuedAt);
    QCoro::Task<void> emitIdleFromState(StatePtr state);
    QCoro::Task<void> flushStateWrites(std::string sessionId);
    BehaviorSubject<ProgressResult> &progressSubject(const std::string &sessionId);

    // Reaction to connectivity and box recordings.
    void applyOnlineState(const OnlineState &state, bool initial);
    void resumeWorkersForSource(MediaSource source);
    void requeueFailedSegments(ActiveDownloadState &state, MediaSource source);
    QCoro::Task<void> rescanMarkedSessions(std::string reason);
    void reemitActiveProgress();
    void onBoxRecordings(const Result<std::vector<BoxRecording>> &recordings);

    Dependencies m_deps;
    /// In the order sessions started.
    std::vector<std::string> m_order;
    std::map<std::string, StatePtr> m_states;
    int m_activeWorkerCount = 0;
    int m_nextTimerId = 0;
    DownloadBackpressure m_backpressure;
    std::map<MediaSource, SourceOutageBackoff> m_outageBackoffs;
    /// Sources with their one probe request under way.
    std::set<MediaSource> m_probingSources;
    /// Pumps the pool when the earliest paused source may be tried again.
    std::unique_ptr<OneShotTimer> m_outageResumeTimer;
    std::optional<std::chrono::steady_clock::time_point> m_outageResumeAt;
    /// Pumps the pool when a throttling pause ends.
    std::unique_ptr<OneShotTimer> m_throttleTimer;
    bool m_recorderConnected = false;
    bool m_serverSourceReachable = false;
    bool m_lastServerReachable = false;
    /// "http://host:port" of the connected box; none while none is connected.
    std::optional<std::string> m_recorderOrigin;
    std::map<std::string, std::unique_ptr<BehaviorSubject<ProgressResult>>> m_progressSubjects;
    std::map<std::string, Subscription> m_entitySubscriptions;
    /// Session id to the entity it was seen under.
    std::map<std::string, std::string> m_observedSessions;
    std::set<std::string> m_autoStartsInFlight;
    std::map<std::string, int> m_stopGenerations;
    std::map<std::string, std::shared_ptr<Job>> m_mediaSyncJobs;
    std::map<std::string, std::shared_ptr<Job>> m_reconcileJobs;
    std::set<std::string> m_mediaSyncRequested;
    std::map<std::string, std::vector<MediaInterval>> m_lastVideoIntervals;
    /// The last queued state write of each session; writes of one session run in order.
    std::map<std::string, std::shared_ptr<Job>> m_stateWrites;
    std::map<std::string, std::chrono::steady_clock::time_point> m_lastPersistedAt;
    std::map<std::string, std::string> m_lastPersistedSignature;
    std::map<std::string, std::unique_ptr<OneShotTimer>> m_autoStartRetryTimers;
    std::map<std::string, int> m_autoStartRetryCounts;
    std::map<PlaylistSourceKey, PlaylistRefusal> m_playlistRefusals;
    QRandomGenerator m_refusalRandom{QRandomGenerator::system()->generate()};
    Subscription m_onlineSubscription;
    Subscription m_boxRecordingsSubscription;
    std::optional<std::set<std::string>> m_boxRecordingIds;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // A session or box stream can stop delivering once the App tears down (its database closes
    // first): the engine's reads of a first value end with it instead of waiting for good.
    FirstValueWaits m_firstValueWaits;
    TaskSet m_tasks;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

/// A media id the downloads may use as a folder name and URL segment.
bool isDownloadableMediaId(const std::string &mediaId);

/// The session's videos with the connected box's recordings of that session merged in: a
/// recording with a URL becomes a video (replacing the session's video of the same id, whose cloud
/// sources it keeps after the box's), appended in the box's order. The very same list comes back
/// when no recording matches; a recording whose id cannot name a folder is left out.
std::vector<Media> enrichSessionMediaWithBoxRecordings(const std::vector<Media> &media,
                                                       const std::string &sessionId,
                                                       const std::vector<BoxRecording> &recordings);

/// The watch of one segment request: its cancellation and how long it may go without progress
/// from the last progress (or the start) on.
struct SessionDownloadEngine::RequestWatch
{
    RequestWatch(DownloadClock clock, std::chrono::milliseconds limit)
        : clock(std::move(clock)), started(this->clock()), quietLimit(limit)
    {}

    std::shared_ptr<SegmentRequestCancellation> cancellation =
        std::make_shared<SegmentRequestCancellation>();
    DownloadClock clock;
    std::chrono::steady_clock::time_point started;
    std::chrono::milliseconds quietLimit;

    /// May be negative once the limit has passed.
    std::chrono::microseconds remainingQuiet() const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(quietLimit -
                                                                     (clock() - started));
    }
    void allowQuietFor(std::chrono::milliseconds limit)
    {
        quietLimit = limit;
        started = clock();
    }
    void onProgress() { started = clock(); }
};

} // namespace zavro
