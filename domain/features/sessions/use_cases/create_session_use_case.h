#pragma once

#include "domain/features/sessions/signed_in_user_id.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

class DocumentRepository;
class HlcClock;
class PermissionContextSource;
class PermissionService;

struct CreateSessionRequest
{
    std::string name;
    /// "game", "training" or "analysis", as the new-session dialog gives it.
    std::string type;
    std::string entityId;
    std::chrono::system_clock::time_point startTime;
    std::optional<std::string> sportSlug;
    std::optional<std::string> sportModeId;
    std::optional<std::string> analyzedTeamName;
    std::optional<std::string> opponentName;
};

/// Writes a new "session" document owned by the team `entityId` and the signed-in user, when the
/// current permission context allows creating sessions in that team. The view that offers it
/// checks the same right; the check here stays on purpose, since a right checked again is the
/// safe form.
class CreateSessionUseCase
{
public:
    /// `contexts` is asked at each call: the rights change while the use case lives.
    CreateSessionUseCase(DocumentRepository &documents, HlcClock &clock,
                         SignedInUserId signedInUserId, const PermissionService &permissions,
                         const PermissionContextSource &contexts);

    /// The new session's id; PermissionDenied (nothing written) when the user may not create
    /// sessions in the team; a failure of the store as it is.
    QCoro::Task<Result<std::string>> call(CreateSessionRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
    SignedInUserId m_signedInUserId;
    const PermissionService &m_permissions;
    const PermissionContextSource &m_contexts;
};

} // namespace zavro
