/*
 * Queues the auth states and plays them through one coroutine as account callbacks. The listener
 * in start() appends a state and starts drain() unless one is running; drain() takes states from
 * the front and awaits handle() for each; handle() compares the state with m_last to choose the
 * callback. The coroutines share m_alive, so after an await they can tell whether the dispatcher
 * is gone before they touch a member.
 */
#include "domain/features/account/auth_lifecycle_dispatcher.h"

#include "domain/features/account/auth_state_repository.h"

#include <exception>
#include <utility>

namespace zavro {

AuthLifecycleDispatcher::AuthLifecycleDispatcher(std::shared_ptr<AuthStateRepository> auth,
                                                 AuthLifecycleCallbacks callbacks)
    : m_auth(std::move(auth)), m_callbacks(std::move(callbacks))
{}

AuthLifecycleDispatcher::~AuthLifecycleDispatcher()
{
    *m_alive = false;
}

void AuthLifecycleDispatcher::start()
{
    if (m_started)
        return;
    m_started = true;
    m_states = m_auth->watch().listen(
        [this](const std::optional<AuthState> &state) {
            m_queue.push_back(state);
            if (!m_running)
                m_tasks.start(drain());
        },
        [this](std::exception_ptr error) {
            m_logger.warning("auth-watch error", ErrorInfo::of(error));
        });
}

QCoro::Task<> AuthLifecycleDispatcher::drain()
{
    const auto alive = m_alive;
    // A task's body runs at once up to its first suspension, so this is set before the listener
    // can see another state, and no second drain() starts.
    m_running = true;
    // *alive is tested first: once it is false, m_queue is gone.
    while (*alive && !m_queue.empty()) {
        auto state = std::move(m_queue.front());
        m_queue.pop_front();
        // A failing callback is logged and the next state is still handled: one service's fault
        // must not freeze every later account change.
        try {
            co_await handle(std::move(state));
        } catch (...) {
            if (*alive)
                m_logger.warning("auth lifecycle callback failed",
                                 ErrorInfo::of(std::current_exception()));
        }
    }
    if (*alive)
        m_running = false;
}

QCoro::Task<> AuthLifecycleDispatcher::handle(std::optional<AuthState> state)
{
    const auto alive = m_alive;
    std::optional<ServerAuthSession> next;
    if (state)
        next = state->session;
    // Signed out at start-up is no sign-out, as there was no session to end.
    if (!m_last && !next)
        co_return;
    if (!m_last) {
        m_last = next;
        co_await m_callbacks.onSignedIn(*state);
        co_return;
    }
    if (!next) {
        m_last.reset();
        co_await m_callbacks.onSignedOut();
        co_return;
    }
    if (m_last->userId != next->userId) {
        m_last = next;
        // The copy keeps the callables valid if the dispatcher is destroyed during the sign-out.
        auto callbacks = m_callbacks;
        co_await callbacks.onSignedOut();
        if (!*alive)
            co_return;
        co_await callbacks.onSignedIn(*state);
        co_return;
    }
    if (*m_last == *next)
        co_return;
    // A new token wins: if token and name change together, only onTokenRotated is called.
    const bool rotated = m_last->token != next->token;
    // Stored before the call, so a callback that fails is not repeated for an equal state.
    m_last = next;
    const auto &callback = rotated ? m_callbacks.onTokenRotated : m_callbacks.onIdentityChanged;
    if (callback) {
        auto call = callback;
        co_await call(*state);
    }
}

} // namespace zavro
