#pragma once

#include "domain/features/online/online_state.h"
#include "domain/features/sharing/session_share_outbox.h"
#include "domain/features/sharing/share_code_generator.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QRandomGenerator;

namespace zavro {

class OneShotTimer;
class PendingSessionShareDao;
class SessionShareRepo;
class TimerSource;
struct DbPendingSessionShare;

/// What a test replaces: the wall clock and the jitter source (not cryptographic).
struct SessionShareRegistrarSeams
{
    std::function<std::chrono::system_clock::time_point()> now;
    /// Must outlive the registrar; none means the process-wide ordinary generator.
    QRandomGenerator *jitter = nullptr;
};

/// The outbox of session shares: registers stored shares with the cloud, oldest first, one
/// drain at a time. A passing failure (no network, 5xx, 401, 429) stops the drain; a share the
/// cloud refuses for good (404, 410, 422) becomes "failed" and the drain goes on, so no share
/// blocks the ones behind it. A share whose link the server has not registered yet backs off
/// 120 s × 2^(attempts − 1) up to 3600 s, half of it plus jitter, by timer up to its 8th
/// attempt. A taken short code is rotated (3 codes per registration). Process-lifetime; main
/// thread only.
class SessionShareRegistrar final : public SessionShareOutbox
{
public:
    static constexpr auto retryDelay = std::chrono::seconds{120};
    static constexpr auto backoffCeiling = std::chrono::seconds{3600};
    static constexpr std::int64_t timedLinkAttempts = 8;
    static constexpr int maxCodeRotations = 3;

    SessionShareRegistrar(
        std::shared_ptr<PendingSessionShareDao> outbox, std::shared_ptr<SessionShareRepo> repo,
        ShareCodeGenerator codes, std::shared_ptr<TimerSource> timers,
        std::optional<Stream<Result<ConnectivityStatus>>> connectivity = std::nullopt,
        SessionShareRegistrarSeams seams = SessionShareRegistrarSeams{});
    ~SessionShareRegistrar() override;

    QCoro::Task<Result<void>> enqueue(PendingSessionShare share) override;
    QCoro::Task<> drain() override;
    /// Starts a drain that nobody awaits; the registrar keeps it.
    void drainSoon() { m_tasks.start(drain()); }
    /// Rows the outbox cannot read (an unknown audience or status word) are left out.
    Stream<std::vector<PendingSessionShare>> watchForSession(std::string sessionId) override;

    bool isDraining() const { return m_draining; }
    /// 120 s × 2^k with k = attempts − 1 limited to 0..20, at most 3600 s.
    static std::chrono::microseconds linkBackoff(std::int64_t attempts);

private:
    enum class Next { GoOn, Stop };
    QCoro::Task<Result<Next>> registerRow(DbPendingSessionShare row);
    QCoro::Task<Result<Next>> rotateShortCode(DbPendingSessionShare row, std::string shareId);
    QCoro::Task<Result<Next>> recordTransient(std::string token, std::string what, Failure failure);
    QCoro::Task<> armRetry();
    std::optional<std::chrono::microseconds> delayOf(const DbPendingSessionShare &row,
                                                     std::chrono::system_clock::time_point now);

    std::shared_ptr<PendingSessionShareDao> m_outbox;
    std::shared_ptr<SessionShareRepo> m_repo;
    ShareCodeGenerator m_codes;
    std::shared_ptr<TimerSource> m_timers;
    SessionShareRegistrarSeams m_seams;
    std::unique_ptr<OneShotTimer> m_retry;
    Subscription m_connectivity;
    bool m_draining = false;
    ZavroLogger m_logger{"SessionShareRegistrar"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

/// The outbox row as the domain reads it; none for a word outside the known lists.
std::optional<PendingSessionShare> pendingSessionShareOf(const DbPendingSessionShare &row);

} // namespace zavro
