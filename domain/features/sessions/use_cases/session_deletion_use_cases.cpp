#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"

namespace zavro {

QCoro::Task<Result<void>> ScheduleSessionDeletionUseCase::call(SessionDeletionRequest request)
{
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
