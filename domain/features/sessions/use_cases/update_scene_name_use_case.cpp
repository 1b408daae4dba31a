/*
 * Renames a scene by loading its document, setting the title and writing the whole document back.
 * A failure of the load or of the write goes to the caller unchanged.
 */
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"

#include "domain/crdt/document_repository.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/features/sessions/use_cases/scene_edit.h"

#include "crdt/clock/hlc_clock.h"

namespace zavro {

UpdateSceneNameUseCase::UpdateSceneNameUseCase(DocumentRepository &documents, HlcClock &clock)
    : m_documents(documents), m_clock(clock)
{}

QCoro::Task<Result<void>> UpdateSceneNameUseCase::call(UpdateSceneNameRequest request)
{
    auto stored = co_await loadSceneForEdit(m_documents, request.sceneId);
    if (!stored)
        co_return stored.failure();
    // Drawn after the load, so a missing scene uses up no stamp. The title and the meta below
    // share this one stamp, which keeps the document's update mark in step with the field.
    const Hlc stamp = m_clock.next();
    CrdtDocument document = SceneDocument::fromDocument(std::move(stored).value())
                                .setTitle(request.name, stamp)
                                .document();
    document.meta = document.meta.touch(stamp);
    co_return co_await m_documents.upsertDocument(std::move(document));
}

} // namespace zavro
