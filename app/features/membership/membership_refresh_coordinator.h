#pragma once

#include "core/log/log_time.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AuthStateRepository;
class OneShotTimer;
class ServerRepo;
class TaskSet;
class TimerSource;
template <typename T> class SharedOutcome;

/// The one entry for a fresh account token after a change of memberships or rights: debounces
/// requests (250 ms, the latest reason wins), runs one refresh at a time with one follow-up for
/// whatever arrived meanwhile, re-establishes the session and then refreshes the user's roster
/// slots. A removal of a membership deletes all downloaded media before the refresh, also when a
/// later request replaced its reason. Requests while signed out are ignored. Main thread only; a
/// process-lifetime singleton.
class MembershipRefreshCoordinator
{
public:
    static constexpr auto debounce = std::chrono::milliseconds{250};
    /// A reconnect within this time of the last refresh that changed the token catches up nothing.
    static constexpr auto catchUpWindow = std::chrono::seconds{30};
    static constexpr const char *followUpReason = "membership_changed_after_inflight";

    struct Operations
    {
        /// Deletes every downloaded and cached media of the device.
        std::function<Result<void>()> deleteAllMedia;
        /// Refreshes the snapshot of the user's roster slots.
        std::function<QCoro::Task<>()> refreshRosterSlots;
    };

    MembershipRefreshCoordinator(std::shared_ptr<AuthStateRepository> auth,
                                 std::shared_ptr<ServerRepo> server, Operations operations,
                                 std::shared_ptr<TimerSource> timers = {}, WallClock clock = {});
    ~MembershipRefreshCoordinator();
    MembershipRefreshCoordinator(const MembershipRefreshCoordinator &) = delete;
    MembershipRefreshCoordinator &operator=(const MembershipRefreshCoordinator &) = delete;

    /// A debounced request.
    void refreshNow(std::string reason);
    /// Completes once a refresh that started after this call has finished; at once when signed
    /// out.
    QCoro::Task<> refreshImmediately(std::string reason);
    /// After a push or sync link came back: nothing while a request waits out its debounce or
    /// within `catchUpWindow` of the last refresh that brought a new token.
    void refreshAfterReconnect(std::string reason);

private:
    bool signedIn() const;
    void remember(std::string reason);
    std::shared_ptr<SharedOutcome<bool>> startRefresh();
    QCoro::Task<> run(std::string reason, bool deleteMedia,
                      std::shared_ptr<SharedOutcome<bool>> done);
    QCoro::Task<> refresh(std::string reason, bool deleteMedia);

    std::shared_ptr<AuthStateRepository> m_auth;
    std::shared_ptr<ServerRepo> m_server;
    Operations m_operations;
    WallClock m_clock;
    std::unique_ptr<OneShotTimer> m_debounce;
    std::string m_reason;
    bool m_removalPending = false;
    std::shared_ptr<SharedOutcome<bool>> m_running;
    bool m_followUp = false;
    std::optional<std::chrono::system_clock::time_point> m_lastSuccess;
    std::unique_ptr<TaskSet> m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_logger{"MembershipRefreshCoordinator"};
};

} // namespace zavro
