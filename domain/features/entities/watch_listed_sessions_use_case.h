#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/models/session/session_v2.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class PermissionContextSource;
class PermissionService;
class SessionRepository;
struct PermissionContext;

/// Whether the team list shows the session to the user of `context`: the `ViewSessionInList`
/// decision, where a released session is one with player access. A player-only member sees only
/// released sessions.
bool isListedSession(const PermissionService &permissions, const PermissionContext &context,
                     const std::string &entityId, const SessionV2 &session);

/// A team's session documents, scenes included, that the team list would show the user: the
/// sessions the user may not see in the list are left out here, so a page that opens from its
/// location alone (a link) shows no more than the list does. Follows the sessions and the
/// permission context; a failure of the sessions passes on. The listeners of one returned stream
/// share its sources, and a late listener first gets the latest list. Main thread only.
class WatchListedSessionsUseCase
{
public:
    /// `contexts` is asked at each call: the context provider may register later.
    WatchListedSessionsUseCase(std::shared_ptr<SessionRepository> sessions,
                               std::shared_ptr<PermissionService> permissions,
                               std::function<std::shared_ptr<PermissionContextSource>()> contexts);

    Stream<Result<std::vector<SessionV2>>> call(std::string entityId);

private:
    std::shared_ptr<SessionRepository> m_sessions;
    std::shared_ptr<PermissionService> m_permissions;
    std::function<std::shared_ptr<PermissionContextSource>()> m_contexts;
};

} // namespace zavro
