#pragma once

#include "domain/features/downloads/segment_download_service.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/models/download/download_records.h"
#include "domain/models/session/media.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class OneShotTimer;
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

    /// Queues the segment unless it is on disk or in flight; with the authorisation denied it is
    /// given up, while the authorisation recovers it is held.
    void enqueue(DownloadQueueItem item);
    /// Gives the segment up: it shows as failed until a source comes back.
    void markFailed(const DownloadQueueItem &item);
    /// Stops the download: nothing may start or be recorded for it any more.
    void retire(const std::string &reason);
};

/// The position in the queue the next take would remove, and whether it comes from the focus
/// window.
struct SegmentPick
{
    std::size_t index = 0;
    bool focusTake = false;

    bool operator==(const SegmentPick &) const = default;
};

using ActiveDownloadStatePtr = std::shared_ptr<ActiveDownloadState>;

/// The sessions whose download runs, in the order they started; at most one state per session.
/// A state taken out stays valid for whoever still holds it, but is no longer the current one.
class ActiveDownloads
{
public:
    /// None when the session does not download.
    ActiveDownloadStatePtr find(const std::string &sessionId) const;
    bool contains(const std::string &sessionId) const { return m_states.count(sessionId) > 0; }
    /// The state of a session known to download.
    ActiveDownloadState &at(const std::string &sessionId) const { return *m_states.at(sessionId); }
    /// Appends the session; it must not download yet.
    void add(ActiveDownloadStatePtr state);
    /// Takes the session out; none when it did not download.
    ActiveDownloadStatePtr remove(const std::string &sessionId);
    /// Still registered under its session and not retired.
    bool isCurrent(const ActiveDownloadStatePtr &state) const;
    const std::vector<std::string> &order() const { return m_order; }
    /// Retires every session and forgets them all.
    void retireAll(const std::string &reason);

private:
    std::vector<std::string> m_order;
    std::map<std::string, ActiveDownloadStatePtr> m_states;
};

} // namespace zavro
