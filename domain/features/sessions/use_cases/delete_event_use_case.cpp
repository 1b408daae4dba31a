/*
 * Reads the event, refuses source-managed actions, and otherwise writes the same document back
 * with its deletion flag set. The document stays in the store as a tombstone.
 */
#include "domain/features/sessions/use_cases/delete_event_use_case.h"

#include "domain/crdt/document_repository.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/documents/scene/scene_document.h"

#include "crdt/clock/hlc_clock.h"

namespace zavro {

DeleteEventUseCase::DeleteEventUseCase(DocumentRepository &documents, HlcClock &clock)
    : m_documents(documents), m_clock(clock)
{}

QCoro::Task<Result<void>> DeleteEventUseCase::call(DeleteEventRequest request)
{
    auto stored = co_await m_documents.getDocument(request.sceneId);
    if (!stored)
        co_return stored.failure();
    if (!stored.value())
        co_return Result<void>{};
    CrdtDocument document = std::move(*stored.value());
    // The type is tested first, so only session actions are read as such; scenes skip this check.
    // It has to precede the flag, as a refused event must stay unchanged.
    if (document.type == SessionActionKeys::type &&
        SessionActionDocument::fromDocument(document).isSourceManaged())
        co_return Failure::unsupportedOperation(
            "Imported (source-managed) events cannot be deleted");
    // One stamp serves both the flag and the document's metadata, so the two agree on when the
    // deletion happened.
    const Hlc stamp = m_clock.next();
    document = SceneDocument::fromDocument(std::move(document)).markDeleted(stamp).document();
    document.meta = document.meta.touch(stamp);
    co_return co_await m_documents.upsertDocument(std::move(document));
}

} // namespace zavro
