/*
 * Reduces the added and removed tags to their ids and applies both lists to the loaded scene, then
 * writes it with a single upsert. The lists are taken as the caller gives them and are not
 * compared with the tags the scene holds.
 */
#include "domain/features/sessions/use_cases/update_scene_tags_use_case.h"

#include "domain/crdt/document_repository.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/features/sessions/use_cases/scene_edit.h"

#include "crdt/clock/hlc_clock.h"

namespace zavro {

UpdateSceneTagsUseCase::UpdateSceneTagsUseCase(DocumentRepository &documents, HlcClock &clock)
    : m_documents(documents), m_clock(clock)
{}

QCoro::Task<Result<void>> UpdateSceneTagsUseCase::call(UpdateSceneTagsRequest request)
{
    auto stored = co_await loadSceneForEdit(m_documents, request.sceneId);
    if (!stored)
        co_return stored.failure();
    std::vector<std::string> added;
    for (const auto &tag : request.addedTags)
        added.push_back(tag.uuid);
    std::vector<std::string> removed;
    for (const auto &tag : request.removedTags)
        removed.push_back(tag.uuid);
    // The clock itself is handed over instead of one stamp, because each change needs its own. The
    // meta is not touched here, as withTagChanges also takes care of the update stamp.
    co_return co_await m_documents.upsertDocument(
        SceneDocument::fromDocument(std::move(stored).value())
            .withTagChanges(added, removed, m_clock)
            .document());
}

} // namespace zavro
