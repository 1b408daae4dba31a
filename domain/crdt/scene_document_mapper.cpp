#include "domain/crdt/scene_document_mapper.h"

#include "core/time/iso_time.h"
#include "domain/crdt/document_field_reader.h"

namespace zavro {

Result<SceneDocView> SceneDocumentMapper::fromDocument(const CrdtDocument &document) const
{
    const DocumentFieldReader fields(document);
    SceneDocView view;
    view.id = document.id;
    view.entityId = document.meta.entityId;
    auto timestamp = fields.strictText("timestamp");
    if (!timestamp)
        return timestamp.failure();
    if (*timestamp) {
        const auto parsed = parseIsoTime(**timestamp);
        view.time = parsed ? parsed->time : documentCreationTime(document);
    }
    view.rosterSlotIds = documentSetElements(document, "roster_slot_ids");
    auto title = fields.strictText("title");
    if (!title)
        return title.failure();
    view.title = title->value_or("");
    auto notes = fields.strictText("notes");
    if (!notes)
        return notes.failure();
    view.notes = *notes;
    view.deleted = documentFlag(document, "deleted");
    return view;
}

} // namespace zavro
