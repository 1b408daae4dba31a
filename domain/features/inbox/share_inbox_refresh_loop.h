#pragma once

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zavro {

class HydrateSessionShareUseCase;
class InboxRepo;
class SessionMetadataFetcher;
class SessionMetadataMaterializer;
class SessionShareRepo;
struct ImportedSession;

/// Follows the session shares of the inbox while the application is in the foreground: every
/// 30 s it polls the status of each share import still active, pulls a fresh snapshot when the
/// content changed or the session reached a final state, and marks shares that were claimed or
/// that the cloud no longer knows. A share whose session state stayed the same for 30 minutes
/// is polled at most every 5 minutes. Pointer rows (the snapshot or the session metadata could
/// not be had at import) are retried by every round until they fill. One per process; main thread
/// only.
class ShareInboxRefreshLoop
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::chrono::seconds tickPeriod{30};
    static constexpr std::chrono::minutes settledAfter{30};
    static constexpr std::chrono::minutes settledPollEvery{5};
    /// A pointer row whose metadata could not be had waits this long before the next try,
    /// doubling with each failure up to `pointerRetryMax`; a forced round tries it anyway.
    static constexpr std::chrono::minutes pointerRetryFirst{1};
    static constexpr std::chrono::minutes pointerRetryMax{30};

    ShareInboxRefreshLoop(std::shared_ptr<HydrateSessionShareUseCase> hydrate,
                          std::shared_ptr<InboxRepo> inbox,
                          std::shared_ptr<SessionShareRepo> shares,
                          std::shared_ptr<SessionMetadataFetcher> metadata = {},
                          std::shared_ptr<SessionMetadataMaterializer> materializer = {},
                          std::shared_ptr<TimerSource> timers = qtTimerSource(), Clock clock = {});
    ~ShareInboxRefreshLoop();
    ShareInboxRefreshLoop(const ShareInboxRefreshLoop &) = delete;
    ShareInboxRefreshLoop &operator=(const ShareInboxRefreshLoop &) = delete;

    /// Arms the periodic timer unless it runs and starts a round at once.
    void start();
    /// A true flag starts a round at once; a false one lets later rounds return at once (a
    /// running round finishes).
    void setForeground(bool foreground);
    bool isForeground() const { return m_foreground; }
    /// One round over the active share imports; returns at once in the background or while a
    /// round runs. A failure to read the imports ends the round and is answered.
    QCoro::Task<Result<void>> tick();
    /// One round that polls every active share at once, ignoring the back-off and the flags.
    QCoro::Task<Result<void>> refreshAllNow();
    /// Whether a timer or foreground round is running.
    bool isInFlight() const { return m_inFlight; }
    /// The shares whose last seen state the loop keeps.
    std::size_t followedShares() const { return m_pollState.size(); }

    /// The last session state seen of a share and when it was first seen.
    struct PollState
    {
        std::chrono::system_clock::time_point changedAt;
        std::string state;
    };

    /// "available", "ended_without_video", "cancelled", "failed", "purged".
    static bool isFinalState(const std::string &state);

private:
    QCoro::Task<Result<void>> round(bool forced);
    QCoro::Task<> poll(ImportedSession row, bool forced);
    QCoro::Task<> fillMetadataPointers(bool forced);
    QCoro::Task<> loggedTick();
    bool inBackOff(const ImportedSession &row) const;
    void noteState(const std::string &sessionId, const std::string &state);
    void arm();

    std::shared_ptr<HydrateSessionShareUseCase> m_hydrate;
    std::shared_ptr<InboxRepo> m_inbox;
    std::shared_ptr<SessionShareRepo> m_shares;
    std::shared_ptr<SessionMetadataFetcher> m_metadata;
    std::shared_ptr<SessionMetadataMaterializer> m_materializer;
    std::shared_ptr<TimerSource> m_timers;
    Clock m_clock;
    std::unique_ptr<OneShotTimer> m_timer;
    bool m_foreground = true;
    bool m_inFlight = false;
    std::map<std::string, PollState> m_pollState;
    struct PointerRetry
    {
        int failures = 0;
        std::chrono::system_clock::time_point nextAt;
    };
    /// The pointer rows whose metadata fetch failed; in memory only, like the poll state.
    std::map<std::string, PointerRetry> m_pointerRetries;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
    ZavroLogger m_logger{"ShareInboxRefreshLoop"};
};

} // namespace zavro
