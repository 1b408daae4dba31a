#pragma once

#include "domain/features/account/auth_lifecycle_dispatcher.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AuthStateRepository;
class OnlineStateRepository;
template <typename T> class SharedOutcome;

/// Keeps this installation registered as a device of the signed-in account: always at sign-in,
/// and again at a token rotation or when the cloud becomes reachable, once the last successful
/// registration is 12 hours old. Registrations run one at a time in the order they were asked
/// for; a failed one waits for the next trigger. Main thread only; an app-lifetime service.
class DeviceRegistrationCoordinator
{
public:
    /// Sends the registration (install secret, device name, node id) with the current token.
    using RegisterDevice = std::function<QCoro::Task<Result<void>>(
        std::string installSecret, std::string deviceName, std::string nodeId)>;

    struct Seams
    {
        /// The computer's name as the platform reports it; the host name when absent.
        std::function<Result<std::string>()> lookUpDeviceName;
        std::function<std::chrono::system_clock::time_point()> now;
    };

    /// The shortest time between two registrations that are not forced.
    static constexpr auto minimumInterval = std::chrono::hours{12};
    static constexpr std::size_t maxNameLength = 255;

    DeviceRegistrationCoordinator(std::shared_ptr<AuthStateRepository> auth,
                                  std::string installSecret, std::string nodeId,
                                  std::shared_ptr<OnlineStateRepository> online,
                                  RegisterDevice registerDevice, Seams seams = Seams{});
    ~DeviceRegistrationCoordinator();

    /// Follows the account and the cloud's reachability; a second call does nothing.
    void start();
    /// Nothing is queued or being sent, and the account's changes are all handled.
    bool isIdle() const;

    /// The device name as sent: trimmed, "Zavro macos" when blank, at most 255 characters.
    static std::string deviceNameFrom(const std::string &reported);

private:
    struct Request
    {
        std::string reason;
        bool forced = false;
        std::shared_ptr<SharedOutcome<bool>> done;
    };

    QCoro::Task<> onConnect(AuthState state);
    QCoro::Task<> onDisconnect();
    std::shared_ptr<SharedOutcome<bool>> enqueue(std::string reason, bool forced);
    QCoro::Task<> drain();
    QCoro::Task<> registerOnce(std::string reason, bool forced);
    std::string deviceName();

    std::shared_ptr<AuthStateRepository> m_auth;
    std::string m_installSecret;
    std::string m_nodeId;
    std::shared_ptr<OnlineStateRepository> m_online;
    RegisterDevice m_registerDevice;
    Seams m_seams;
    std::optional<std::string> m_userId;
    std::optional<std::chrono::system_clock::time_point> m_lastSuccess;
    std::optional<std::string> m_name;
    std::deque<Request> m_queue;
    bool m_running = false;
    bool m_started = false;
    std::optional<bool> m_lastReachable;
    std::unique_ptr<AuthLifecycleDispatcher> m_dispatcher;
    Subscription m_reachability;
    ZavroLogger m_logger{"DeviceRegistrationCoordinator"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro
