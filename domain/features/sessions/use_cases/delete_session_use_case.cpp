/*
 * Runs the two steps of a deletion in a fixed order, and only the first decides the result.
 */
#include "domain/features/sessions/use_cases/delete_session_use_case.h"

#include "domain/features/downloads/delete_local_session_use_case.h"
#include "domain/features/sessions/repositories/session_repository.h"

namespace zavro {

DeleteSessionUseCase::DeleteSessionUseCase(SessionRepository &sessions,
                                           DeleteLocalSessionUseCase &deleteLocal)
    : m_sessions(sessions), m_deleteLocal(deleteLocal)
{}

QCoro::Task<Result<void>> DeleteSessionUseCase::call(SessionDeletionRequest request)
{
    auto tombstone = co_await m_sessions.deleteSession(request.sessionId);
    // Leaving here keeps the local copy of a session whose deletion was not recorded.
    if (!tombstone)
        co_return tombstone;
    // Awaited before returning, so a caller that sees success knows the cleanup has been tried,
    // though not that it worked.
    auto cleaned = co_await m_deleteLocal.call(request.sessionId);
    if (!cleaned)
        m_log.warning("local download cleanup failed for session " + request.sessionId + ": " +
                      cleaned.failure().toString());
    co_return Result<void>{};
}

} // namespace zavro
