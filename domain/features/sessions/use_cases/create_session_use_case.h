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

/// Writes a new "session" document owned by the team `entityId` and the signed-in user.
class CreateSessionUseCase
{
public:
    CreateSessionUseCase(DocumentRepository &documents, HlcClock &clock,
                         SignedInUserId signedInUserId);

    /// The new session's id; a failure of the store as it is.
    QCoro::Task<Result<std::string>> call(CreateSessionRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
    SignedInUserId m_signedInUserId;
};

} // namespace zavro
