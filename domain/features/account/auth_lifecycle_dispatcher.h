#pragma once

#include "domain/features/account/server_auth_session.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class AuthStateRepository;

/// What a service does at the turning points of the account. `onSignedIn` and `onSignedOut` are
/// required; the other two are left out by services that do not care.
struct AuthLifecycleCallbacks
{
    std::function<QCoro::Task<>(AuthState)> onSignedIn;
    std::function<QCoro::Task<>()> onSignedOut;
    /// The same user with a new access token.
    std::function<QCoro::Task<>(AuthState)> onTokenRotated;
    /// The same user and token, anything else of the session changed (name, memberships, ...).
    std::function<QCoro::Task<>(AuthState)> onIdentityChanged;
};

/// Turns the auth states into sign-in, sign-out, token-rotation and identity-change callbacks,
/// one at a time and in the order the states came: a state is handled only after the previous
/// one's callbacks completed, so a switch of user signs out completely before it signs in. Main
/// thread only; owned by the service whose callbacks it calls.
class AuthLifecycleDispatcher
{
public:
    AuthLifecycleDispatcher(std::shared_ptr<AuthStateRepository> auth,
                            AuthLifecycleCallbacks callbacks);
    ~AuthLifecycleDispatcher();

    /// Follows the auth states, the current one first; a second call does nothing.
    void start();
    /// No state is waiting or being handled.
    bool isIdle() const { return !m_running && m_queue.empty(); }

private:
    QCoro::Task<> drain();
    QCoro::Task<> handle(std::optional<AuthState> state);

    std::shared_ptr<AuthStateRepository> m_auth;
    AuthLifecycleCallbacks m_callbacks;
    std::optional<ServerAuthSession> m_last;
    bool m_started = false;
    bool m_running = false;
    std::deque<std::optional<AuthState>> m_queue;
    Subscription m_states;
    ZavroLogger m_logger{"AuthLifecycleDispatcher"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro
