/*
 * Sorts the outcomes of the read for a scene edit: a failed read is passed on as it is, an absent
 * document becomes a failure of its own, and a found one is moved out to the caller.
 */
#include "domain/features/sessions/use_cases/scene_edit.h"

#include "domain/crdt/document_repository.h"

namespace zavro {

QCoro::Task<Result<CrdtDocument>> loadSceneForEdit(DocumentRepository &documents,
                                                   std::string sceneId)
{
    auto stored = co_await documents.getDocument(std::move(sceneId));
    if (!stored)
        co_return stored.failure();
    if (!stored.value())
        co_return Failure::notFound("Scene not found");
    co_return std::move(*stored.value());
}

} // namespace zavro
