/*
 * Turns the duration that the read model assumes for a live session into a stored value. The call
 * passes a chain of guards, from the stored document over the materialized session to the user's
 * rights, and a guard that stops it answers false before a clock stamp is drawn. Only after the
 * last guard is the document changed and written, in one upsert.
 */
#include "domain/features/sessions/use_cases/persist_assumed_session_duration_use_case.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/session/session_document.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/session_liveness.h"

#include "crdt/clock/hlc_clock.h"

namespace zavro {

PersistAssumedSessionDurationUseCase::PersistAssumedSessionDurationUseCase(
    DocumentRepository &documents, HlcClock &clock, const CrdtMaterializer &materializer,
    const PermissionService &permissions, const PermissionContextSource &contexts, WallClock now)
    : m_documents(documents), m_clock(clock), m_materializer(materializer),
      m_permissions(permissions), m_contexts(contexts), m_now(std::move(now))
{}

QCoro::Task<Result<bool>> PersistAssumedSessionDurationUseCase::call(std::string sessionId)
{
    auto stored = co_await m_documents.getDocument(sessionId);
    if (!stored) {
        m_log.warning("reading session " + sessionId + " failed", stored.failure());
        co_return false;
    }
    if (!stored.value() || stored.value()->type != SessionKeys::type)
        co_return false;
    // A reference into `stored`, which must stay alive and unmoved until the write below.
    const CrdtDocument &document = *stored.value();
    // Asked of the document, because the materialized session carries a duration even when none is
    // stored.
    if (m_materializer.sessionHasExpectedDuration(document))
        co_return false;
    // The creation-time fallback of the read model does not count as a schedule.
    if (!m_materializer.sessionScheduledStart(document))
        co_return false;
    const auto session = m_materializer.materializeSession(document);
    if (!session || session.value().isDeleted)
        co_return false;
    const SessionV2 &read = session.value();
    // The status is judged with the same assumed duration that is written below.
    if (computeStatus(read.expectedDurationMinutes, read.isArchived, m_now(),
                      read.scheduledStart) != SessionStatus::Live)
        co_return false;
    // The home team decides the right to edit; the away team stands in only when there is no home
    // team.
    const auto team = read.homeEntityId ? read.homeEntityId : read.awayEntityId;
    if (!team)
        co_return false;
    if (!m_permissions
             .decide(m_contexts.current(), Permission::EditSession, SessionScope{*team, {}})
             .isAllowed())
        co_return false;

    const Hlc stamp = m_clock.next();
    CrdtDocument updated = SessionDocument::fromDocument(document)
                               .setExpectedDurationMinutes(read.expectedDurationMinutes, stamp)
                               .document();
    // The meta takes the stamp of the duration, so that the field and the document's update mark
    // agree.
    updated.meta = document.meta.touch(stamp);
    auto written = co_await m_documents.upsertDocument(std::move(updated));
    if (!written) {
        m_log.warning("writing the assumed duration of " + sessionId + " failed",
                      written.failure());
        co_return false;
    }
    co_return true;
}

} // namespace zavro
