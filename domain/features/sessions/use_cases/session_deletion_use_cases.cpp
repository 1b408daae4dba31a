#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"

#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

namespace zavro {

QCoro::Task<Result<void>> ScheduleSessionDeletionUseCase::call(SessionDeletionRequest request)
{
    // The team page hides the delete tile from those without the right; the use case holds every
    // caller to it, with the same scope the tile is decided on (the team, no box).
    if (!m_permissions
             .decide(m_contexts.current(), Permission::DeleteSession,
                     SessionScope{request.entityId, std::nullopt})
             .isAllowed())
        co_return Failure::permissionDenied("You may not delete sessions of this team");
    m_pending.schedule(std::move(request.entityId), std::move(request.sessionId));
    co_return Result<void>{};
}

QCoro::Task<Result<bool>> CancelSessionDeletionUseCase::call(std::string sessionId)
{
    co_return m_pending.cancel(sessionId);
}

QCoro::Task<Result<void>> CommitSessionDeletionsUseCase::call(std::optional<std::string> sessionId)
{
    if (sessionId)
        co_return co_await m_pending.commit(std::move(*sessionId));
    co_return co_await m_pending.commitAll();
}

} // namespace zavro
