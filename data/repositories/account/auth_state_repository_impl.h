#pragma once

#include "domain/features/account/auth_state_repository.h"

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zavro {

class ServerRepo;

/// The stored account session of the account session repository as a replayed `AuthState`
/// stream: none until `init` read it, then every change; an equal session publishes nothing.
/// Main thread only; one instance for the process.
class AuthStateRepositoryImpl final : public AuthStateRepository
{
public:
    explicit AuthStateRepositoryImpl(std::shared_ptr<ServerRepo> server);

    /// Once: publishes the stored session, then follows it. A later call does nothing.
    QCoro::Task<> init();

    std::optional<AuthState> current() const override { return m_states.value(); }
    Stream<std::optional<AuthState>> watch() const override { return m_states.stream(); }

private:
    void publish(const std::optional<ServerAuthSession> &session);

    std::shared_ptr<ServerRepo> m_server;
    BehaviorSubject<std::optional<AuthState>> m_states{std::optional<AuthState>{}};
    bool m_initialised = false;
    Subscription m_subscription;
    ZavroLogger m_log{"AuthStateRepository"};
};

} // namespace zavro
