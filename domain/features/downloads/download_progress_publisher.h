#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/session_download_dependencies.h"
#include "domain/features/downloads/session_download_progress.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DownloadSourceReachability;
template <typename T> class SharedOutcome;

using DownloadProgressResult = Result<SessionDownloadProgress>;

/// Every session's progress stream and the persistence of its state rows. A new stream starts
/// reconciling; a running download's progress goes out at most every emit interval, a lower
/// status only once it held for the status hold (a higher one at once); progress whose statuses
/// did not change is persisted at most every persist interval, and one session's writes run in
/// order. Main thread only; owned by the engine, whose `alive` token and tasks it shares.
class DownloadProgressPublisher
{
public:
    DownloadProgressPublisher(const SessionDownloadDependencies &deps,
                              const DownloadSourceReachability &sources, TaskSet &tasks,
                              std::shared_ptr<bool> alive);

    /// The session's stream, made on first use.
    BehaviorSubject<DownloadProgressResult> &progressSubject(const std::string &sessionId);
    bool hasStream(const std::string &sessionId) const;
    /// The latest progress of an existing stream; never makes one.
    std::optional<SessionDownloadProgress> latest(const std::string &sessionId) const;
    /// Shows the progress on the session's stream without persisting it.
    void show(const SessionDownloadProgress &progress);
    /// Every existing stream shows an empty progress of that status.
    void showEveryStream(DownloadStatus status);
    /// Shows the progress and persists its state rows unless nothing changed lately.
    void publishProgress(const SessionDownloadProgress &progress);

    /// The running download's progress now, or at the end of the emit interval if one went out
    /// within it.
    void scheduleEmitProgress(ActiveDownloadState &state);
    void emitProgress(ActiveDownloadState &state);
    SessionDownloadProgress computeProgress(ActiveDownloadState &state);
    /// The segments at the end of a finished recording that its source cannot deliver (missing
    /// or undecodable); none when that would be all of them.
    std::set<std::string> unavailableTail(const ActiveDownloadState &state,
                                          const std::string &mediaId) const;
    /// A download that does not run: what was on disk as paused, else empty with `emptyStatus`.
    /// Only an existing stream shows it.
    void emitIdleProgress(const std::string &sessionId,
                          DownloadStatus emptyStatus = DownloadStatus::Reconciling,
                          bool sourceUnavailable = true);
    /// A stopped download: what its state knows with the bytes the disk holds, not persisted.
    QCoro::Task<void> emitIdleFromState(ActiveDownloadStatePtr state);
    /// Waits for the session's queued state writes.
    QCoro::Task<void> flushStateWrites(std::string sessionId);

    void forgetStateWrites();
    /// Ends every stream.
    void closeAll();

private:
    using Job = SharedOutcome<bool>;

    DownloadStatus resolveEmittedStatus(ActiveDownloadState &state, DownloadStatus status);
    void reportSettledFailures(ActiveDownloadState &state, const std::string &mediaId,
                               const std::set<std::string> &tail);
    std::vector<MediaDownloadProgress> unresolvedMediaProgress(const ActiveDownloadState &state);
    QCoro::Task<void> runStateWrite(std::shared_ptr<bool> alive, std::shared_ptr<Job> previous,
                                    std::shared_ptr<Job> mine, SessionDownloadProgress progress,
                                    std::string signature,
                                    std::chrono::steady_clock::time_point queuedAt);

    const SessionDownloadDependencies &m_deps;
    const DownloadSourceReachability &m_sources;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    std::map<std::string, std::unique_ptr<BehaviorSubject<DownloadProgressResult>>>
        m_progressSubjects;
    /// The last queued state write of each session; writes of one session run in order.
    std::map<std::string, std::shared_ptr<Job>> m_stateWrites;
    std::map<std::string, std::chrono::steady_clock::time_point> m_lastPersistedAt;
    std::map<std::string, std::string> m_lastPersistedSignature;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
