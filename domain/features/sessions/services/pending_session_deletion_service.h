#pragma once

#include "domain/features/sessions/services/pending_session_deletions.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace zavro {

/// Runs the deletion itself (normally `DeleteSessionUseCase`, looked up when it is needed).
using SessionDeletionCommit = std::function<QCoro::Task<Result<void>>(SessionDeletionRequest)>;

/// How long a scheduled deletion can be undone.
inline constexpr auto sessionDeletionDelay = std::chrono::seconds{10};

/// The pending session deletions of the process: one countdown per session, committed when it
/// runs out or when asked to. Owned by the service registry, which disposes it; main thread only.
class PendingSessionDeletionService : public PendingSessionDeletions
{
public:
    explicit PendingSessionDeletionService(SessionDeletionCommit commit,
                                           std::shared_ptr<TimerSource> timers = qtTimerSource(),
                                           std::chrono::milliseconds delay = sessionDeletionDelay);
    ~PendingSessionDeletionService() override;

    void schedule(std::string entityId, std::string sessionId) override;
    bool cancel(const std::string &sessionId) override;
    QCoro::Task<Result<void>> commit(std::string sessionId) override;
    QCoro::Task<Result<void>> commitAll() override;
    Stream<std::set<std::string>> watchPending() override;
    QCoro::Task<> dispose() override;

private:
    struct Pending
    {
        SessionDeletionRequest request;
        std::unique_ptr<OneShotTimer> timer;
    };

    void publish();

    SessionDeletionCommit m_commit;
    std::shared_ptr<TimerSource> m_timers;
    std::chrono::milliseconds m_delay;
    std::map<std::string, Pending> m_pending;
    /// A multiset: a session scheduled again while its commit runs can be committing twice.
    std::multiset<std::string> m_committing;
    BehaviorSubject<std::set<std::string>> m_published{std::set<std::string>{}};
    /// Commits that outlive the service find it gone through this flag.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
    ZavroLogger m_log{"PendingSessionDeletionService"};
};

} // namespace zavro
