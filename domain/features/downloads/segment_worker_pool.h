#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/session_download_dependencies.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class DownloadProgressPublisher;
class DownloadSourceReachability;
class PlaylistResolver;
class SourceFallback;
class SourceOutages;
struct SegmentRequestWatch;

/// The pool of at most three workers (fewer while the cloud throttles) shared by every running
/// session: each pump hands a free worker to the session with the fewest workers whose next
/// segment has an unpaused source; a worker takes one segment, fetches it through the media
/// server or else directly, records it delivered, retried after a growing wait, or given up
/// after the last attempt, and shows the progress. Main thread only; owned by the engine, whose
/// `alive` token and tasks it shares.
class SegmentWorkerPool
{
public:
    SegmentWorkerPool(const SessionDownloadDependencies &deps, const ActiveDownloads &downloads,
                      const DownloadSourceReachability &sources, SourceOutages &outages,
                      SourceFallback &fallback, PlaylistResolver &playlists,
                      DownloadProgressPublisher &progress, TaskSet &tasks,
                      std::shared_ptr<bool> alive);

    /// The pick rule: the oldest segment by playlist position (the focus media's first on equal
    /// positions), except that after `picksBetweenFocusTakes` other takes the first segment of
    /// the focus window goes first. None for an empty queue.
    static std::optional<SegmentPick> nextPendingPick(const ActiveDownloadState &state,
                                                      const SessionDownloadTiming &timing);
    /// Takes the picked segment out of a queue that is not empty.
    DownloadQueueItem takeNextPending(ActiveDownloadState &state);
    /// Starts workers while the limit allows and a session has a segment to give.
    void pumpGlobalWorkers();
    int activeWorkerCount() const { return m_activeWorkerCount; }

private:
    QCoro::Task<void> runPooledWorker(std::shared_ptr<bool> alive, ActiveDownloadStatePtr state);
    QCoro::Task<void> runWorker(ActiveDownloadStatePtr state);
    QCoro::Task<Result<std::int64_t>>
    fetchSegment(std::shared_ptr<bool> alive, ActiveDownloadStatePtr state, DownloadQueueItem item,
                 MediaSource kind, std::string rootUrl, std::shared_ptr<SegmentRequestWatch> watch);
    void recordOutcome(const ActiveDownloadStatePtr &state, const DownloadQueueItem &item,
                       const Result<std::int64_t> &outcome);
    void scheduleSegmentRetry(ActiveDownloadState &state, DownloadQueueItem item,
                              std::chrono::milliseconds delay);
    void checkCompleted(ActiveDownloadState &state);

    const SessionDownloadDependencies &m_deps;
    const ActiveDownloads &m_downloads;
    const DownloadSourceReachability &m_sources;
    SourceOutages &m_outages;
    SourceFallback &m_fallback;
    PlaylistResolver &m_playlists;
    DownloadProgressPublisher &m_progress;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    int m_activeWorkerCount = 0;
    int m_nextTimerId = 0;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
