#pragma once

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/download_backpressure.h"
#include "domain/features/downloads/session_download_dependencies.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DownloadProgressPublisher;
class DownloadSourceReachability;
class SegmentWorkerPool;

/// Why segments wait without an attempt: a source's outage (each source paused on a back-off,
/// then one probe request lets the rest follow), the cloud's throttling (every session paused,
/// fewer workers) and a session's rejected access (its segments held while the authorisation is
/// refreshed once, then given up). Whenever a pause may end the worker pool is pumped. Main
/// thread only; owned by the engine, whose `alive` token and tasks it shares.
class SourceOutages
{
public:
    SourceOutages(const SessionDownloadDependencies &deps,
                  const DownloadSourceReachability &sources, SegmentWorkerPool &workers,
                  DownloadProgressPublisher &progress, TaskSet &tasks, std::shared_ptr<bool> alive);

    /// The pool's own wake-ups; nothing is left for them to resume.
    void stopTimers();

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
    /// Whether a request to the source now is the probe of its open outage; if so, the probe is
    /// under way until `endProbe`.
    bool beginProbe(MediaSource source);
    void endProbe(MediaSource source);
    /// Whether the segment the session would take next has a connected source that no outage
    /// pauses; arms the resume timer when only paused ones are left.
    bool firstPendingSourceIsAvailable(ActiveDownloadState &state);

    /// How many workers may run at once.
    int workerLimit() const { return m_backpressure.workerLimit(); }
    /// The segment goes back to the queue and every session pauses as long as asked.
    void onThrottled(ActiveDownloadState &state, DownloadQueueItem item, const Failure &failure);
    /// A throttling pause runs; its timer pumps the pool when it ends.
    bool isThrottled();
    /// A delivered segment eases the throttling.
    void onSegmentDelivered();

    /// The session's access was rejected: its segments are held and the authorisation refreshed
    /// once; a second rejection gives them up.
    void onAuthorizationFailure(const ActiveDownloadStatePtr &state, DownloadQueueItem item,
                                const Failure &failure);

private:
    void armOutageResume(const std::vector<MediaSource> &sources);
    QCoro::Task<void> recoverAuthorization(std::shared_ptr<bool> alive,
                                           ActiveDownloadStatePtr state, std::string mediaId,
                                           Failure failure);
    void denyAuthorization(ActiveDownloadState &state, const Failure &failure);

    const SessionDownloadDependencies &m_deps;
    const DownloadSourceReachability &m_sources;
    SegmentWorkerPool &m_workers;
    DownloadProgressPublisher &m_progress;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    DownloadBackpressure m_backpressure;
    std::map<MediaSource, SourceOutageBackoff> m_outageBackoffs;
    /// Sources with their one probe request under way.
    std::set<MediaSource> m_probingSources;
    /// Pumps the pool when the earliest paused source may be tried again.
    std::unique_ptr<OneShotTimer> m_outageResumeTimer;
    std::optional<std::chrono::steady_clock::time_point> m_outageResumeAt;
    /// Pumps the pool when a throttling pause ends.
    std::unique_ptr<OneShotTimer> m_throttleTimer;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
