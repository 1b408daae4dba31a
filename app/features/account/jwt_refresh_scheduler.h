#pragma once

#include "core/log/log_time.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AuthStateRepository;
class OneShotTimer;
class ServerRepo;
class TaskSet;
class TimerSource;

/// Keeps the account session's access token fresh: plans a re-establishment of the session five
/// minutes before the token's expiry (at least 30 s ahead) and retries every 30 s after a
/// refresh that failed or left the token as it was. The stored new token comes back through the
/// token stream, which plans the next refresh. Main thread only; a process-lifetime singleton.
class JwtRefreshScheduler
{
public:
    static constexpr auto leadTime = std::chrono::seconds{300};
    static constexpr auto minimumDelay = std::chrono::seconds{30};
    static constexpr auto retryDelay = std::chrono::seconds{30};

    JwtRefreshScheduler(std::shared_ptr<AuthStateRepository> auth,
                        std::shared_ptr<ServerRepo> server,
                        std::shared_ptr<TimerSource> timers = {}, WallClock clock = {});
    ~JwtRefreshScheduler();
    JwtRefreshScheduler(const JwtRefreshScheduler &) = delete;
    JwtRefreshScheduler &operator=(const JwtRefreshScheduler &) = delete;

    /// Follows the token stream from the first call on; later calls do nothing.
    void start();

    /// The "exp" claim of a JWT (an integer of whole seconds since 1970); none for anything
    /// that is not three segments with a JSON object payload carrying one. An integer past what
    /// a time point holds saturates to the farthest time one can hold on that side.
    static std::optional<std::chrono::system_clock::time_point>
    decodeExpiry(const std::string &jwt);

    /// The delay of the pending timer when it was armed, none while nothing is pending.
    std::optional<std::chrono::milliseconds> pendingDelay() const;

private:
    void onToken(const std::optional<std::string> &token);
    void scheduleFor(const std::string &token);
    void arm(std::chrono::milliseconds delay);
    void cancel();
    void onFire();
    QCoro::Task<> runRefresh();

    std::shared_ptr<AuthStateRepository> m_auth;
    std::shared_ptr<ServerRepo> m_server;
    WallClock m_clock;
    std::unique_ptr<OneShotTimer> m_timer;
    std::optional<std::chrono::milliseconds> m_pendingDelay;
    std::optional<std::string> m_token;
    bool m_started = false;
    bool m_refreshing = false;
    Subscription m_tokens;
    std::unique_ptr<TaskSet> m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_logger{"JwtRefreshScheduler"};
};

} // namespace zavro
