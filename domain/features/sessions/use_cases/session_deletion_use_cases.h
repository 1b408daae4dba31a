#pragma once

#include "domain/features/sessions/services/pending_session_deletions.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

class PermissionContextSource;
class PermissionService;

// The team page's verbs around an undoable deletion; each is a thin step over the pending
// deletions.

/// Schedules an undoable deletion when the current permission context allows deleting the
/// team's sessions. The view that offers it checks the same right; the check here stays on
/// purpose, since a right checked again is the safe form.
class ScheduleSessionDeletionUseCase
{
public:
    /// `contexts` is asked at each call: the rights change while the use case lives.
    ScheduleSessionDeletionUseCase(PendingSessionDeletions &pending,
                                   const PermissionService &permissions,
                                   const PermissionContextSource &contexts)
        : m_pending(pending), m_permissions(permissions), m_contexts(contexts)
    {}
    /// PermissionDenied, with nothing scheduled, when the user may not delete the session.
    QCoro::Task<Result<void>> call(SessionDeletionRequest request);

private:
    PendingSessionDeletions &m_pending;
    const PermissionService &m_permissions;
    const PermissionContextSource &m_contexts;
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
