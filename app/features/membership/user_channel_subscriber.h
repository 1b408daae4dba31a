#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AuthLifecycleDispatcher;
class AuthStateRepository;
class OneShotTimer;
class OnlineStateRepository;
class ReverbPushChannel;
class ReverbPushChannelFactory;
class TimerSource;
struct AuthState;
struct OnlineState;
struct PushEvent;

/// What the user's channel turns its events into.
struct UserChannelActions
{
    /// A debounced membership refresh (`MembershipRefreshCoordinator::refreshNow`).
    std::function<void(std::string reason)> refreshNow;
    /// A catch-up after the channel was down (`refreshAfterReconnect`).
    std::function<void(std::string reason)> refreshAfterReconnect;
    /// A coach tagged one of the user's slots in a scene (`HighlightPushNotifier`).
    std::function<void(std::optional<std::string> rosterSlotId, std::optional<std::string> sceneId)>
        onSceneTagged;
};

/// Keeps the signed-in user's private push channel open and turns its events into membership
/// refreshes and highlight notices. A channel that could not be opened is tried again with
/// back-off, and at once on every report that the network is there, as is a channel that is
/// connected but not subscribed; so a start while offline still hears of later membership
/// changes. Main thread only; a process-lifetime singleton.
class UserChannelSubscriber
{
public:
    static constexpr auto firstRetry = std::chrono::seconds{2};
    static constexpr auto maxRetry = std::chrono::seconds{60};

    UserChannelSubscriber(std::shared_ptr<AuthStateRepository> auth,
                          std::shared_ptr<ReverbPushChannelFactory> factory,
                          UserChannelActions actions,
                          std::shared_ptr<OnlineStateRepository> online = {},
                          std::shared_ptr<TimerSource> timers = {});
    ~UserChannelSubscriber();
    UserChannelSubscriber(const UserChannelSubscriber &) = delete;
    UserChannelSubscriber &operator=(const UserChannelSubscriber &) = delete;

    /// Follows the account; later calls do nothing.
    void start();

    bool isAttached() const { return m_channel != nullptr; }
    /// The user whose channel is wanted; none while signed out.
    const std::optional<std::string> &userId() const { return m_userId; }

private:
    QCoro::Task<> attach(std::string userId);
    QCoro::Task<> detach();
    void onAuthorization(bool subscribed);
    void onPushEvent(const PushEvent &event);
    void onOnline(const OnlineState &state);
    void scheduleRetry();
    void retryNow();

    std::shared_ptr<AuthStateRepository> m_auth;
    std::shared_ptr<ReverbPushChannelFactory> m_factory;
    UserChannelActions m_actions;
    std::shared_ptr<OnlineStateRepository> m_online;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<AuthLifecycleDispatcher> m_dispatcher;
    std::shared_ptr<ReverbPushChannel> m_channel;
    Subscription m_events;
    Subscription m_authorizations;
    Subscription m_network;
    std::optional<std::string> m_userId;
    /// The channel of this user has reported a subscription before: every later one follows a
    /// loss of the connection.
    bool m_subscribedBefore = false;
    bool m_subscribed = false;
    std::unique_ptr<OneShotTimer> m_retry;
    std::chrono::milliseconds m_nextRetry = firstRetry;
    ZavroLogger m_logger{"UserChannelSubscriber"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro
