#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/session_download_dependencies.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <string>

namespace zavro {

class DownloadProgressPublisher;
class DownloadSourceReachability;
class PlaylistResolver;
class SessionMediaSync;
template <typename T> class SharedOutcome;

/// What the disk holds of a session that does not download: its stream shows reconciling, then
/// per video with a local playlist (the box's recordings merged in) what is on disk and what is
/// invalid, and the session's status from those; a download that starts meanwhile wins. One
/// reconciliation per session at a time, later callers wait for the running one; one that throws
/// shows the session failed. Main thread only; owned by the engine, whose `alive` token and
/// tasks it shares.
class DownloadDiskReconciliation
{
public:
    DownloadDiskReconciliation(const SessionDownloadDependencies &deps,
                               const ActiveDownloads &downloads,
                               const DownloadSourceReachability &sources,
                               DownloadProgressPublisher &progress, PlaylistResolver &playlists,
                               SessionMediaSync &mediaSync, TaskSet &tasks,
                               std::shared_ptr<bool> alive);

    /// Publishes what the disk holds for the session's videos unless it downloads.
    QCoro::Task<void> reconcileSessionFromDisk(std::string entityId, std::string sessionId,
                                               std::string reason);
    void clear() { m_reconcileJobs.clear(); }

private:
    using Job = SharedOutcome<bool>;

    QCoro::Task<void> runReconcileJob(std::shared_ptr<bool> alive, std::string entityId,
                                      std::string sessionId, std::string reason,
                                      std::shared_ptr<Job> job);
    QCoro::Task<void> doReconcileSessionFromDisk(std::string entityId, std::string sessionId,
                                                 std::string reason);

    const SessionDownloadDependencies &m_deps;
    const ActiveDownloads &m_downloads;
    const DownloadSourceReachability &m_sources;
    DownloadProgressPublisher &m_progress;
    PlaylistResolver &m_playlists;
    SessionMediaSync &m_mediaSync;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    std::map<std::string, std::shared_ptr<Job>> m_reconcileJobs;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
