/*
 * Builds a scene from the request under a newly generated id and hands it to the document store in
 * a single upsert. The store's result, success or failure, is returned unchanged.
 */
#include "domain/features/sessions/use_cases/create_scene_use_case.h"

#include "domain/crdt/document_repository.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/ids/document_id_generator.h"

#include "crdt/clock/hlc_clock.h"

#include <utility>

namespace zavro {

CreateSceneUseCase::CreateSceneUseCase(DocumentRepository &documents, HlcClock &clock,
                                       SignedInUserId signedInUserId)
    : m_documents(documents), m_clock(clock), m_signedInUserId(std::move(signedInUserId))
{}

QCoro::Task<Result<void>> CreateSceneUseCase::call(CreateSceneRequest request)
{
    const std::string id = newPrefixedDocumentId("scene_");
    // With no lookup set or nobody signed in, the owner is the empty string and the scene is still
    // written.
    const std::string owner = m_signedInUserId ? m_signedInUserId().value_or("") : "";
    NewScene scene;
    scene.id = id;
    scene.ownerId = owner;
    scene.sessionId = request.sessionId;
    scene.startTime = request.startTime;
    // The cast drops the fraction: 1,999 microseconds become 1 millisecond, and 999 become 0.
    scene.duration = std::chrono::duration_cast<std::chrono::milliseconds>(request.duration);
    scene.title = request.name;
    scene.tags = request.tags;
    co_return co_await m_documents.upsertDocument(SceneDocument::create(scene, m_clock));
}

} // namespace zavro
