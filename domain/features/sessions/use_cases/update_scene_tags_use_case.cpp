#include "domain/features/sessions/use_cases/update_scene_tags_use_case.h"

#include "domain/crdt/document_repository.h"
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
    CrdtDocument document = std::move(stored).value();
    const SimpleOrSet *present = document.sets.find("tags");
    SimpleOrSet tags = present ? *present : SimpleOrSet{};
    std::optional<Hlc> last;
    for (const auto &tag : request.addedTags) {
        last = m_clock.next();
        tags.add(tag.uuid, *last);
    }
    for (const auto &tag : request.removedTags) {
        last = m_clock.next();
        tags.remove(tag.uuid, *last);
    }
    if (!last)
        last = m_clock.next();
    document.sets.set("tags", std::move(tags));
    document.meta = document.meta.touch(*last);
    co_return co_await m_documents.upsertDocument(std::move(document));
}

} // namespace zavro
