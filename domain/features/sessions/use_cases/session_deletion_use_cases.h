#pragma once

#include "domain/features/sessions/services/pending_session_deletions.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

// The team page's verbs around an undoable deletion; each is a thin step over the pending
// deletions.

class ScheduleSessionDeletionUseCase
{
public:
    explicit ScheduleSessionDeletionUseCase(PendingSessionDeletions &pending) : m_pending(pending)
    {}
    QCoro::Task<Result<void>> call(SessionDeletionRequest request);

private:
    PendingSessionDeletions &m_pending;
};

class CancelSessionDeletionUseCase
{
public:
    explicit CancelSessionDeletionUseCase(PendingSessionDeletions &pending) : m_pending(pending) {}
    /// True when a pending deletion was dropped.
    QCoro::Task<Result<bool>> call(std::string sessionId);

private:
    PendingSessionDeletions &m_pending;
};

class CommitSessionDeletionsUseCase
{
public:
    explicit CommitSessionDeletionsUseCase(PendingSessionDeletions &pending) : m_pending(pending) {}
    /// Commits one session's deletion, or all pending ones without an id. A tombstone that could
    /// not be written is reported, not hidden behind a success.
    QCoro::Task<Result<void>> call(std::optional<std::string> sessionId);

private:
    PendingSessionDeletions &m_pending;
};

} // namespace zavro
