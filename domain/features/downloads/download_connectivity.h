#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/session_download_dependencies.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DownloadProgressPublisher;
class DownloadSourceReachability;
class SegmentWorkerPool;
class SessionDownloadStarts;
class SourceOutages;
struct BoxRecording;
struct OnlineState;

/// The engine's reaction to the online state and the box's recordings: a source that comes back
/// ends its outage, gets its given-up segments queued again (not the end a finished recording's
/// source cannot deliver) and its workers pumped; while a source is reachable the observed
/// marked sessions are started or extended; a changed set of box recordings does the same.
/// Every running download shows its progress again. Main thread only; owned by the engine,
/// whose `alive` token and tasks it shares.
class DownloadConnectivity
{
public:
    DownloadConnectivity(const SessionDownloadDependencies &deps, const ActiveDownloads &downloads,
                         DownloadSourceReachability &sources, SourceOutages &outages,
                         SegmentWorkerPool &workers, DownloadProgressPublisher &progress,
                         SessionDownloadStarts &starts, TaskSet &tasks,
                         std::shared_ptr<bool> alive);

    /// Follows the online state and the box's recordings; their current values apply at once.
    void start();
    void stop();

private:
    void applyOnlineState(const OnlineState &state, bool initial);
    void resumeWorkersForSource(MediaSource source);
    void requeueFailedSegments(ActiveDownloadState &state, MediaSource source);
    QCoro::Task<void> rescanMarkedSessions(std::string reason);
    void reemitActiveProgress();
    void onBoxRecordings(const Result<std::vector<BoxRecording>> &recordings);

    const SessionDownloadDependencies &m_deps;
    const ActiveDownloads &m_downloads;
    DownloadSourceReachability &m_sources;
    SourceOutages &m_outages;
    SegmentWorkerPool &m_workers;
    DownloadProgressPublisher &m_progress;
    SessionDownloadStarts &m_starts;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    Subscription m_onlineSubscription;
    Subscription m_boxRecordingsSubscription;
    std::optional<std::set<std::string>> m_boxRecordingIds;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
