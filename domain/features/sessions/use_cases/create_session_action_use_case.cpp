/*
 * Checks that the session document can be read, then writes an action that refers to it and
 * returns the action's generated id. A failure at either store call ends the work and is passed
 * on.
 */
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"

#include "core/time/iso_time.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/ids/document_id_generator.h"

#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

namespace zavro {

CreateSessionActionUseCase::CreateSessionActionUseCase(DocumentRepository &documents,
                                                       HlcClock &clock)
    : m_documents(documents), m_clock(clock)
{}

QCoro::Task<Result<std::string>>
CreateSessionActionUseCase::call(CreateSessionActionRequest request)
{
    auto session = co_await m_documents.getDocument(request.sessionId);
    // Two different outcomes: a read that failed keeps its own failure, while a successful read
    // without a document becomes not-found.
    if (!session)
        co_return session.failure();
    if (!session.value())
        co_return Failure::notFound("Session not found");

    const std::string id = newPrefixedDocumentId("sa_");
    // Drawn before the document is built, so stamps that the callback below takes from the same
    // clock come after it.
    const Hlc created = m_clock.next();
    auto action = SessionActionDocument::create(
        created, request.eventType, id,
        request.metadata.value_or(JsonValue(nlohmann::ordered_json::object())),
        [this] { return m_clock.next(); }, request.ownerId, request.sessionId,
        formatIsoTimeUtc(request.timestamp));
    auto written = co_await m_documents.upsertDocument(action.document());
    if (!written)
        co_return written.failure();
    // Returned only after the write has succeeded, so a caller never gets the id of an action the
    // store refused.
    co_return id;
}

} // namespace zavro
