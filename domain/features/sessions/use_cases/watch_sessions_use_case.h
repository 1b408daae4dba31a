/*
 * Forwards a request for one entity's sessions to the repository's live stream; the repository is
 * held by reference, so it must outlive this object.
 */
#pragma once

#include "domain/features/sessions/repositories/session_repository.h"

namespace zavro {

/// The team page's session list.
class WatchSessionsUseCase
{
public:
    explicit WatchSessionsUseCase(SessionRepository &sessions) : m_sessions(sessions) {}
    Stream<Result<std::vector<SessionV2>>> call(std::string entityId)
    {
        return m_sessions.watchAll(std::move(entityId));
    }

private:
    SessionRepository &m_sessions;
};

} // namespace zavro
