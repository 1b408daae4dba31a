#pragma once

#include "domain/features/account/auth_state_repository.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// An in-memory auth-state repository: tests publish sessions with `setSession`, and it behaves as
/// the real one does towards its listeners (an equal session publishes nothing).
class FakeAuthStateRepository final : public AuthStateRepository
{
public:
    /// A repository whose stored session could not be read: it never publishes a state.
    struct Unreadable
    {
    };

    FakeAuthStateRepository() : m_states(std::optional<AuthState>{}) {}
    explicit FakeAuthStateRepository(Unreadable) : m_unreadable(true) {}

    /// Signs in (a session) or out (none).
    void setSession(const std::optional<ServerAuthSession> &session)
    {
        const auto &current = m_states.value();
        if ((current ? std::optional(current->session) : std::nullopt) == session)
            return;
        m_states.add(session ? std::optional(AuthState{*session}) : std::nullopt);
    }

    std::optional<AuthState> current() const override { return m_states.value(); }
    Stream<std::optional<AuthState>> watch() const override
    {
        return m_unreadable ? m_never.stream() : m_states.stream();
    }

private:
    BehaviorSubject<std::optional<AuthState>> m_states;
    StreamController<std::optional<AuthState>> m_never;
    bool m_unreadable = false;
};

} // namespace zavro::test
