/*
 * Declares a session repository that keeps no session data of its own: reads are materialized from
 * documents at each call or emission, and the four writing methods all go through one private step
 * that reads, changes and stores.
 */
#pragma once

#include "domain/documents/session/session_document.h"
#include "domain/features/sessions/repositories/session_repository.h"

#include <string_view>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;
class EntityVisibilityRepository;
class HlcClock;
class PendingSessionDeletions;

/// Sessions over the document store. Its dependencies are process singletons of the service
/// registry; `pending` is null when no pending-deletion service is registered.
class SessionRepositoryImpl : public SessionRepository
{
public:
    SessionRepositoryImpl(DocumentRepository &documents, const CrdtMaterializer &materializer,
                          HlcClock &clock, EntityVisibilityRepository &visibility,
                          PendingSessionDeletions *pending = nullptr);

    Stream<Result<std::vector<SessionV2>>> watchAll(std::string entityId) override;
    Stream<Result<std::optional<SessionV2>>> watchById(std::string sessionId) override;
    QCoro::Task<Result<std::optional<SessionV2>>> findById(std::string sessionId) override;
    QCoro::Task<Result<void>> deleteSession(std::string sessionId) override;
    QCoro::Task<Result<void>> setUploadExcluded(std::string sessionId, bool excluded) override;
    QCoro::Task<Result<void>> setPlayerAudioEnabled(std::string sessionId, bool enabled) override;
    QCoro::Task<Result<void>> setPlayerAccess(std::string sessionId, bool released) override;

private:
    QCoro::Task<Result<void>> setFlag(std::string sessionId, SessionSwitch which, bool value);

    // None of these is owned. A stream from `watchAll` or `watchById` still uses the materializer
    // after the call has returned, so it must outlive those streams as well.
    DocumentRepository &m_documents;
    const CrdtMaterializer &m_materializer;
    HlcClock &m_clock;
    EntityVisibilityRepository &m_visibility;
    // When null, `watchAll` treats no session as pending deletion.
    PendingSessionDeletions *m_pending;
};

} // namespace zavro
