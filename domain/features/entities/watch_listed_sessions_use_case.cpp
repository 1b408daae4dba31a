/*
 * Narrows an entity's sessions to those the user may see in its list. The sessions and the
 * permission context are joined, so a change of either filters the whole list again through
 * isListedSession. That function holds the rule on its own, so other lists can apply the same one.
 */
#include "domain/features/entities/watch_listed_sessions_use_case.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/entities/replayed_stream.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/repositories/session_repository.h"

namespace zavro {

namespace {

using Sessions = Result<std::vector<SessionV2>>;

} // namespace

bool isListedSession(const PermissionService &permissions, const PermissionContext &context,
                     const std::string &entityId, const SessionV2 &session)
{
    // Only the entity id and the session's player access enter the decision; nothing else in the
    // session can change it.
    return permissions
        .decide(context, Permission::ViewSessionInList,
                SessionAccessScope{entityId, session.playerAccess})
        .isAllowed();
}

WatchListedSessionsUseCase::WatchListedSessionsUseCase(
    std::shared_ptr<SessionRepository> sessions, std::shared_ptr<PermissionService> permissions,
    std::function<std::shared_ptr<PermissionContextSource>()> contexts)
    : m_sessions(std::move(sessions)), m_permissions(std::move(permissions)),
      m_contexts(std::move(contexts))
{}

Stream<Result<std::vector<SessionV2>>> WatchListedSessionsUseCase::call(std::string entityId)
{
    auto contexts = m_contexts ? m_contexts() : nullptr;
    if (!contexts)
        contexts = std::make_shared<FixedPermissionContextSource>();
    // Capturing `contexts` keeps its source alive as long as the lambda, although the lambda never
    // reads it.
    auto listed = combineLatest(
        m_sessions->watchAll(entityId), contexts->watch(),
        [contexts, entityId, permissions = m_permissions](
            const Sessions &sessions, const PermissionContext &context) -> Sessions {
            if (!sessions)
                return sessions.failure();
            std::vector<SessionV2> shown;
            // Without a permission service no session is listed, and the result is an empty
            // success rather than a failure.
            for (const auto &session : sessions.value())
                if (permissions && isListedSession(*permissions, context, entityId, session))
                    shown.push_back(session);
            return shown;
        });
    return replayed<Sessions>(std::move(listed));
}

} // namespace zavro
