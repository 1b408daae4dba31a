#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/downloads/download_backpressure.h"
#include "domain/features/downloads/segment_download_service.h"
#include "domain/models/download/download_records.h"
#include "domain/models/session/media.h"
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

class OneShotTimer;
class TimerSource;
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
    /// Filename to absolute URL, from the media's cloud playlist; an empty map means the cloud
    /// playlist names its segments relatively.
    std::map<std::string, std::map<std::string, std::string>> cloudSegmentUrlsByMedia;
    std::map<std::string, int> attempts;
    std::map<std::string, std::map<std::string, SegmentInfo>> failedByMedia;
    std::map<std::string, std::map<std::string, Failure>> failuresByMedia;
    std::map<int, std::unique_ptr<OneShotTimer>> retryTimers;
    int pendingRetries = 0;
    BatchAuthorization authorization = BatchAuthorization::Granted;
    std::vector<DownloadQueueItem> heldItems;
    std::map<std::string, std::int64_t> bytesByMedia;
    std::map<std::string, std::unique_ptr<OneShotTimer>> liveRefreshTimers;
    std::optional<std::string> focusMediaUuid;
    std::int64_t focusIndex = 0;
    int picksSinceFocus = 2;
    int activeWorkers = 0;
    bool retired = false;
    std::map<std::string, std::string> mediaResolutions;
    std::optional<std::chrono::system_clock::time_point> lastMediaSyncAt;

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
/// Main thread only; one per process.
class SessionDownloadEngine
{
public:
    struct Dependencies
    {
        SegmentDownloadService &downloader;
        std::shared_ptr<TimerSource> timers;
        /// The stopwatch of the request watch.
        DownloadClock clock = std::chrono::steady_clock::now;
        SessionDownloadTiming timing = {};
    };

    explicit SessionDownloadEngine(Dependencies dependencies);
    ~SessionDownloadEngine();
    SessionDownloadEngine(const SessionDownloadEngine &) = delete;
    SessionDownloadEngine &operator=(const SessionDownloadEngine &) = delete;

    /// The pick rule: the oldest segment by playlist position (the focus media's first on equal
    /// positions), except that after `picksBetweenFocusTakes` other takes the first segment of
    /// the focus window goes first. None for an empty queue.
    static std::optional<SegmentPick> nextPendingPick(const ActiveDownloadState &state,
                                                      const SessionDownloadTiming &timing);

private:
    friend struct SessionDownloadEngineProbe;
    struct RequestWatch;
    using SegmentFetch =
        std::function<QCoro::Task<Result<std::int64_t>>(std::shared_ptr<RequestWatch>)>;
    template <typename T>
    using SourceRequest = std::function<QCoro::Task<Result<T>>(const RemoteUrl &)>;

    // Worker pool and segment transfer.
    void pumpGlobalWorkers();
    QCoro::Task<void> runPooledWorker(std::shared_ptr<bool> alive, std::string sessionId);
    QCoro::Task<void> runWorker(ActiveDownloadState &state);
    QCoro::Task<Result<std::int64_t>>
    fetchSegment(std::shared_ptr<bool> alive, ActiveDownloadState &state, DownloadQueueItem item,
                 MediaSource kind, std::string rootUrl, std::shared_ptr<RequestWatch> watch);
    void recordOutcome(ActiveDownloadState &state, const DownloadQueueItem &item,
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
    QCoro::Task<Result<std::int64_t>> watchedRequest(ActiveDownloadState &state,
                                                     DownloadQueueItem item, MediaSource kind,
                                                     std::string url, SegmentFetch request);
    QCoro::Task<void>
    runWatchedRequest(std::shared_ptr<bool> alive, std::shared_ptr<RequestWatch> watch,
                      DownloadQueueItem item, SegmentFetch request,
                      std::shared_ptr<SharedOutcome<Result<std::int64_t>>> outcome);
    void reportStall(ActiveDownloadState &state, const DownloadQueueItem &item,
                     const RemoteUrl &source, std::chrono::seconds quiet);
    /// How the segment is asked from that source: its playlist's absolute URL, else its file
    /// name, else for the cloud the signed URL of the media's cloud playlist.
    Result<std::string> segmentReference(const ActiveDownloadState &state,
                                         const DownloadQueueItem &item,
                                         const RemoteUrl &source) const;
    bool isSourceConnected(MediaSource source) const;
    bool isAnySourceAvailable(const std::vector<RemoteUrl> &sources) const;

    Dependencies m_deps;
    /// In the order sessions started.
    std::vector<std::string> m_order;
    std::map<std::string, ActiveDownloadState> m_states;
    int m_activeWorkerCount = 0;
    int m_nextTimerId = 0;
    DownloadBackpressure m_backpressure;
    bool m_recorderConnected = false;
    bool m_serverSourceReachable = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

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
