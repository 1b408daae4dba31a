#pragma once

#include "domain/features/sessions/signed_in_user_id.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DocumentRepository;
class HlcClock;

struct CreateSceneRequest
{
    std::string sessionId;
    std::string entityId;
    std::chrono::system_clock::time_point startTime;
    /// Stored as whole milliseconds, truncated.
    std::chrono::microseconds duration{0};
    /// No "title" field is written without one.
    std::optional<std::string> name;
    /// Ids of tag definitions, added in this order.
    std::vector<std::string> tags;
};

/// Writes a new "scene" document under its session (parent map "scenes"). The session's
/// existence is not checked: live tagging may run ahead of the session document's arrival.
class CreateSceneUseCase
{
public:
    CreateSceneUseCase(DocumentRepository &documents, HlcClock &clock,
                       SignedInUserId signedInUserId);

    QCoro::Task<Result<void>> call(CreateSceneRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
    SignedInUserId m_signedInUserId;
};

} // namespace zavro
