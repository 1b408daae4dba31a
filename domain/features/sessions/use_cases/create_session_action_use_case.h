#pragma once

#include "crdt/json/json_value.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

class DocumentRepository;
class HlcClock;

struct CreateSessionActionRequest
{
    std::string sessionId;
    /// The event type of the sport definition ("PERIOD_START", "SET_LINEUP").
    std::string eventType;
    /// The signed-in user's id, supplied by the caller.
    std::string ownerId;
    std::chrono::system_clock::time_point timestamp;
    /// A JSON object of plain values; the empty object when none (or not an object).
    std::optional<JsonValue> metadata;
    /// Carried for the callers' sake; the action is written with value-less registers.
    std::optional<std::string> entityId;
    std::optional<std::string> periodRef;
};

/// Writes a new "session_action" document under an existing session.
class CreateSessionActionUseCase
{
public:
    CreateSessionActionUseCase(DocumentRepository &documents, HlcClock &clock);

    /// The new action's id; "Session not found" (not found) when the session document is missing.
    QCoro::Task<Result<std::string>> call(CreateSessionActionRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
};

} // namespace zavro
