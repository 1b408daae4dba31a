/*
 * Checks the right to create sessions in the requested team, then builds a session document and
 * stores it. The permission context is read at the start of each call, before any id is generated
 * or clock stamp taken. Callers get the new id only when the upsert succeeds.
 */
#include "domain/features/sessions/use_cases/create_session_use_case.h"

#include "domain/crdt/document_repository.h"
#include "domain/documents/session/session_document.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/ids/document_id_generator.h"
#include "domain/models/session/session_duration_defaults.h"

#include "crdt/clock/hlc_clock.h"

#include <utility>

namespace zavro {

CreateSessionUseCase::CreateSessionUseCase(DocumentRepository &documents, HlcClock &clock,
                                           SignedInUserId signedInUserId,
                                           const PermissionService &permissions,
                                           const PermissionContextSource &contexts)
    : m_documents(documents), m_clock(clock), m_signedInUserId(std::move(signedInUserId)),
      m_permissions(permissions), m_contexts(contexts)
{}

QCoro::Task<Result<std::string>> CreateSessionUseCase::call(CreateSessionRequest request)
{
    // A hidden add card is not enough: any caller of this use case is held to the same right.
    if (!m_permissions
             .decide(m_contexts.current(), Permission::CreateSession, EntityScope{request.entityId})
             .isAllowed())
        co_return Failure::permissionDenied("You may not create sessions in this team");
    const std::string id = newPrefixedDocumentId("session_");
    // A missing lookup or a signed-out user gives an empty owner id; this step does not refuse the
    // call, only the permission decision above does.
    const std::string owner = m_signedInUserId ? m_signedInUserId().value_or("") : "";

    NewSession session;
    session.id = id;
    session.ownerId = owner;
    session.entityId = request.entityId;
    session.title = request.name;
    session.sessionType = request.type;
    session.scheduledStart = request.startTime;
    // The request carries no duration, so the expected one comes from the defaults for the sport
    // slug, which may itself be absent; the second argument is left empty here.
    session.expectedDurationMinutes =
        SessionDurationDefaults::expectedDurationMinutes(request.sportSlug, std::nullopt);
    session.sportSlug = request.sportSlug;
    session.sportModeId = request.sportModeId;
    session.analyzedTeamName = request.analyzedTeamName;
    session.opponentName = request.opponentName;
    // The clock is passed in so that the new document's stamps come from the same source as those
    // of other writes.
    auto written = co_await m_documents.upsertDocument(SessionDocument::create(session, m_clock));
    if (!written)
        co_return written.failure();
    co_return id;
}

} // namespace zavro
