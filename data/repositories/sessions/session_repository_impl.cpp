/*
 * Reads sessions out of stored CRDT documents and writes their switches back into the same
 * documents. The watching and finding methods turn documents into sessions through the
 * materializer. Only the list filters: it drops archived, deleted and pending-deletion sessions
 * and is empty for a hidden entity, while a lookup by id returns whatever the document holds. The
 * four setters share `setFlag`, which reads the document, changes one switch and stores the
 * result.
 */
#include "data/repositories/sessions/session_repository_impl.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/sessions/services/pending_session_deletions.h"

#include "crdt/clock/hlc_clock.h"

#include "core/stream/stream_combinators.h"

#include <algorithm>
#include <set>

namespace zavro {

SessionRepositoryImpl::SessionRepositoryImpl(DocumentRepository &documents,
                                             const CrdtMaterializer &materializer, HlcClock &clock,
                                             EntityVisibilityRepository &visibility,
                                             PendingSessionDeletions *pending)
    : m_documents(documents), m_materializer(materializer), m_clock(clock),
      m_visibility(visibility), m_pending(pending)
{}

Stream<Result<std::vector<SessionV2>>> SessionRepositoryImpl::watchAll(std::string entityId)
{
    using Ids = std::set<std::string>;
    Stream<Ids> pending;
    if (m_pending) {
        pending = m_pending->watchPending();
    } else {
        // `combineLatest` emits nothing until each input has a value, so without the service an
        // empty set stands in; with no value on this side the list would never appear.
        BehaviorSubject<Ids> none{Ids{}};
        pending = none.stream();
    }
    // The stream goes on running after this call returns. It captures the materializer's address
    // rather than `this`, so the materializer must live as long as anyone listens.
    const CrdtMaterializer *materializer = &m_materializer;
    // Combined by latest value: a session whose deletion is scheduled leaves the list at once
    // and comes back when the deletion is cancelled.
    auto sessions = combineLatest(
        m_documents.watchDocumentsByType(std::string{SessionKeys::type}, entityId), pending,
        [materializer](const std::vector<CrdtDocument> &documents, const Ids &pendingIds) {
            auto all = materializer->materializeSessionList(documents);
            // Any one of the three conditions drops a session: of A, an archived B and a C whose
            // id is in `pendingIds`, only A stays.
            std::erase_if(all, [&](const SessionV2 &session) {
                return session.isArchived || session.isDeleted || pendingIds.contains(session.id);
            });
            return all;
        });
    // The sources report a failed read as a stream error; it leaves here as a failure value.
    return asResults(
        combineLatest(sessions, m_visibility.watchVisibleEntityIds(),
                      [entityId](const std::vector<SessionV2> &list, const Ids &visible) {
                          // A hidden entity gives an empty list, not a failure. The outer
                          // combination still holds the latest sessions, so they return once the
                          // visible set contains the entity again.
                          if (!visible.contains(entityId))
                              return std::vector<SessionV2>{};
                          return list;
                      }));
}

Stream<Result<std::optional<SessionV2>>> SessionRepositoryImpl::watchById(std::string sessionId)
{
    using Found = std::optional<SessionV2>;
    const CrdtMaterializer *materializer = &m_materializer;
    // Failures become values before the mapping, which keeps three outcomes apart: a failed read
    // or materialization gives a failure, a missing document an empty optional, and a readable one
    // the session.
    return map(
        asResults(m_documents.watchDocument(std::move(sessionId))),
        [materializer](const Result<std::optional<CrdtDocument>> &document) -> Result<Found> {
            if (!document)
                return document.failure();
            if (!document.value())
                return Found{};
            auto session = materializer->materializeSession(*document.value());
            if (!session)
                return session.failure();
            return Found{std::move(session).value()};
        });
}

QCoro::Task<Result<std::optional<SessionV2>>> SessionRepositoryImpl::findById(std::string sessionId)
{
    auto stored = co_await m_documents.getDocument(std::move(sessionId));
    if (!stored)
        co_return stored.failure();
    if (!stored.value())
        co_return std::optional<SessionV2>{};
    auto session = m_materializer.materializeSession(*stored.value());
    if (!session)
        co_return session.failure();
    co_return std::optional<SessionV2>(std::move(session).value());
}

// Deletion sets a switch and stores the document again instead of removing it, so the id can still
// be looked up afterwards.
QCoro::Task<Result<void>> SessionRepositoryImpl::deleteSession(std::string sessionId)
{
    return setFlag(std::move(sessionId), SessionSwitch::Deleted, true);
}

QCoro::Task<Result<void>> SessionRepositoryImpl::setUploadExcluded(std::string sessionId,
                                                                   bool excluded)
{
    return setFlag(std::move(sessionId), SessionSwitch::UploadExcluded, excluded);
}

QCoro::Task<Result<void>> SessionRepositoryImpl::setPlayerAudioEnabled(std::string sessionId,
                                                                       bool enabled)
{
    return setFlag(std::move(sessionId), SessionSwitch::PlayerAudioEnabled, enabled);
}

QCoro::Task<Result<void>> SessionRepositoryImpl::setPlayerAccess(std::string sessionId,
                                                                 bool released)
{
    return setFlag(std::move(sessionId), SessionSwitch::PlayerAccess, released);
}

QCoro::Task<Result<void>> SessionRepositoryImpl::setFlag(std::string sessionId, SessionSwitch which,
                                                         bool value)
{
    auto stored = co_await m_documents.getDocument(sessionId);
    if (!stored)
        co_return stored.failure();
    // A switch flipped on a session that was removed meanwhile must not show a success notice.
    if (!stored.value())
        co_return Failure::notFound("Session not found");
    // Each change takes a new stamp from the hybrid logical clock, which is what lets a merge
    // order it against edits of the same switch made elsewhere.
    co_return co_await m_documents.upsertDocument(
        SessionDocument::withSwitch(std::move(*stored.value()), which, value, m_clock.next()));
}

} // namespace zavro
