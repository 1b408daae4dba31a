#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/session_download_dependencies.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace zavro {

class DownloadProgressPublisher;
class PlaylistResolver;
class SegmentWorkerPool;

/// Follows a growing recording: its open playlist is fetched again after `liveRefreshDelay`,
/// skipping a tick while the playlist's lock is held; new segments are queued (a shorter open
/// playlist is ignored) and the refresh ends with the end tag or the session's retirement.
/// Main thread only; owned by the engine, whose `alive` token and tasks it shares.
class LivePlaylistRefresh
{
public:
    LivePlaylistRefresh(const SessionDownloadDependencies &deps, PlaylistResolver &playlists,
                        DownloadProgressPublisher &progress, SegmentWorkerPool &workers,
                        TaskSet &tasks, std::shared_ptr<bool> alive);

    void startLiveRefresh(const ActiveDownloadStatePtr &state, const std::string &mediaId);
    /// The live refresh wait of a playlist of `segments` after `unchangedRefreshes` refreshes
    /// that brought nothing: a second per 240 segments, at least 1 s, at least 15 s once five
    /// refreshes in a row were unchanged.
    static std::chrono::milliseconds liveRefreshDelay(std::size_t segments, int unchangedRefreshes);

private:
    void scheduleLiveRefresh(const ActiveDownloadStatePtr &state, const std::string &mediaId);
    QCoro::Task<void> liveRefreshTick(std::shared_ptr<bool> alive, ActiveDownloadStatePtr state,
                                      std::string mediaId);
    QCoro::Task<bool> refreshLivePlaylistLocked(ActiveDownloadStatePtr state, std::string mediaId);
    void countUnchangedRefresh(ActiveDownloadState &state, const std::string &mediaId);
    void stopLiveRefresh(ActiveDownloadState &state, const std::string &mediaId);

    const SessionDownloadDependencies &m_deps;
    PlaylistResolver &m_playlists;
    DownloadProgressPublisher &m_progress;
    SegmentWorkerPool &m_workers;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
