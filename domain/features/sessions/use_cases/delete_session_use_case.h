#pragma once

#include "domain/features/sessions/services/pending_session_deletions.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

namespace zavro {

class DeleteLocalSessionUseCase;
class SessionRepository;

/// The deletion itself: the session's tombstone, then the removal of its local copy.
class DeleteSessionUseCase
{
public:
    DeleteSessionUseCase(SessionRepository &sessions, DeleteLocalSessionUseCase &deleteLocal);

    /// The tombstone's failure when it could not be written; the local copy then stays, since the
    /// session still exists. A failed local removal is only logged: the deletion stands.
    QCoro::Task<Result<void>> call(SessionDeletionRequest request);

private:
    SessionRepository &m_sessions;
    DeleteLocalSessionUseCase &m_deleteLocal;
    ZavroLogger m_log{"DeleteSessionUseCase"};
};

} // namespace zavro
