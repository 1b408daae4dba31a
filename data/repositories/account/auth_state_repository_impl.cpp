/*
 * Reads the account session once in init and then follows its stream; both feed publish, which
 * compares with the last state before it emits.
 */
#include "data/repositories/account/auth_state_repository_impl.h"

#include "domain/features/account/server_repo.h"

namespace zavro {

AuthStateRepositoryImpl::AuthStateRepositoryImpl(std::shared_ptr<ServerRepo> server)
    : m_server(std::move(server))
{}

QCoro::Task<> AuthStateRepositoryImpl::init()
{
    if (m_initialised)
        co_return;
    // Set before the first await, so a second call made during the read does not subscribe again.
    m_initialised = true;
    const auto server = m_server;
    auto stored = co_await server->getAuthSession();
    if (stored)
        publish(*stored);
    m_subscription = server->watchAuthSession().listen(
        [this](const Result<std::optional<ServerAuthSession>> &session) {
            // A stream failure keeps the last state, so it is not taken for a sign-out.
            if (!session) {
                m_log.warning("watchAuthSession stream failure", session.failure());
                return;
            }
            publish(*session);
        });
}

void AuthStateRepositoryImpl::publish(const std::optional<ServerAuthSession> &session)
{
    const auto &current = m_states.value();
    const auto currentSession = current ? std::optional(current->session) : std::nullopt;
    if (currentSession == session)
        return;
    m_states.add(session ? std::optional(AuthState{*session}) : std::nullopt);
}

} // namespace zavro
