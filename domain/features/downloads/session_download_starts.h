#pragma once

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/session_download_dependencies.h"
#include "domain/models/download/download_records.h"
#include "domain/models/session/media.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DownloadProgressPublisher;
class PlaylistResolver;
class SegmentWorkerPool;
class SessionMediaSync;

/// Starts and stops of session downloads, by the user and by themselves. A start marks the
/// session, resolves every HLS video and lets the pool run; a start whose playlists could not
/// be had is tried again after each of the retry waits while the session is observed. A stop
/// counts a stop generation, so that a start under way when it came gives up. An automatic start
/// of a session that downloads extends it with its new videos instead. Main thread only; owned
/// by the engine, whose `alive` token and tasks it shares.
class SessionDownloadStarts
{
public:
    SessionDownloadStarts(const SessionDownloadDependencies &deps, ActiveDownloads &downloads,
                          SessionMediaSync &mediaSync, PlaylistResolver &playlists,
                          DownloadProgressPublisher &progress, SegmentWorkerPool &workers,
                          TaskSet &tasks, std::shared_ptr<bool> alive);

    /// The session is seen under the entity; a retry of its automatic start needs that.
    void observe(const std::string &sessionId, const std::string &entityId);
    std::optional<std::string> entityOf(const std::string &sessionId) const;
    /// Session id to the entity it was seen under.
    const std::map<std::string, std::string> &observed() const { return m_observedSessions; }

    /// What `startSessionDownload` does, for the user and for the automatic start alike.
    QCoro::Task<Result<void>> startDownload(std::string sessionId, std::vector<Media> media,
                                            DownloadOrigin origin);
    /// Stops the download and removes the mark; always succeeds.
    QCoro::Task<Result<void>> cancel(std::string sessionId);
    /// Stops the download, shows what it has, and waits for its state writes.
    QCoro::Task<void> stopSessionDownload(std::string sessionId);
    /// Stops every download and every pending automatic start.
    QCoro::Task<void> stopAll();
    QCoro::Task<void> tryAutoStartDownload(std::string entityId, std::string sessionId,
                                           std::string reason,
                                           DownloadOrigin origin = DownloadOrigin::Manual);
    /// A retry of the automatic start is due while a video waits for its playlist.
    void afterMediaResolved(ActiveDownloadState &state);
    void clearAutoStartRetry(const std::string &sessionId);

    /// Forgets the observed sessions and the starts under way.
    void clear();
    void clearRetries();

private:
    void scheduleAutoStartRetry(const std::string &sessionId);
    int stopGeneration(const std::string &sessionId) const;

    const SessionDownloadDependencies &m_deps;
    ActiveDownloads &m_downloads;
    SessionMediaSync &m_mediaSync;
    PlaylistResolver &m_playlists;
    DownloadProgressPublisher &m_progress;
    SegmentWorkerPool &m_workers;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    /// Session id to the entity it was seen under.
    std::map<std::string, std::string> m_observedSessions;
    std::set<std::string> m_autoStartsInFlight;
    std::map<std::string, int> m_stopGenerations;
    std::map<std::string, std::unique_ptr<OneShotTimer>> m_autoStartRetryTimers;
    std::map<std::string, int> m_autoStartRetryCounts;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
