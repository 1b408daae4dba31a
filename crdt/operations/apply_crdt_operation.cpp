/*
 * Applies one change to a document by passing its operation to the container it names: a field,
 * flag, set, map or add-only set. The identity check runs first, then the operation, and the
 * metadata follows only when the operation succeeded. Map puts and add-set adds take the stamp of
 * the change, the other kinds the stamp inside the operation. The copying variant runs the
 * in-place one on a copy.
 */
#include "crdt/operations/apply_crdt_operation.h"

#include "core/variant/overloaded.h"
#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"

namespace zavro {

namespace {

// The creation stamp only moves down and the update stamp only moves up, so repeated or late
// changes do no harm to them: with `updatedAt` at 5, a change stamped 3 leaves it and one stamped
// 8 raises it.
void updateMeta(CrdtMeta &meta, const ChangeEntry &change)
{
    if (change.createdAt.compareTo(meta.createdAt) < 0)
        meta.createdAt = change.createdAt;
    if (change.hlc.compareTo(meta.updatedAt) > 0)
        meta.updatedAt = change.hlc;
    if (!meta.entityId)
        meta.entityId = change.entityId;
    meta.ownerId = CrdtDocument::mergeOwnerId(meta.ownerId, change.ownerId);
    if (!meta.parentDocumentId)
        meta.parentDocumentId = change.parentDocumentId;
    if (!meta.parentMap)
        meta.parentMap = change.parentMap;
}

} // namespace

Result<void> applyCrdtOperationInPlace(CrdtDocument &document, const ChangeEntry &change)
{
    // Must stay ahead of the visit, because `findOrInsert` below already creates containers in the
    // document.
    if (change.documentId != document.id || change.documentType != document.type)
        return Failure::validation({},
                                   "Cannot apply a CRDT change to a different document identity.");

    // Only the map_put can fail; it fails before anything is touched.
    auto applied = std::visit(
        Overloaded{
            [&](const FieldSetOperation &op) -> Result<void> {
                // The reference leads into the document, so assigning the merged register stores
                // it. The operation is merged as a register of its own, never written over the
                // present value directly.
                LwwRegister &present = document.fields.findOrInsert(op.field, LwwRegister::init);
                present = LwwRegister::merge(present, LwwRegister{op.value, op.hlc});
                return {};
            },
            [&](const FlagSetOperation &op) -> Result<void> {
                LwwFlag &present = document.flags.findOrInsert(op.flag, [] { return LwwFlag{}; });
                present = LwwFlag::merge(present, LwwFlag{op.value, op.hlc});
                return {};
            },
            [&](const SetAddOperation &op) -> Result<void> {
                document.sets.findOrInsert(op.set, [] { return SimpleOrSet{}; })
                    .add(op.element, op.hlc);
                return {};
            },
            [&](const SetRemoveOperation &op) -> Result<void> {
                // The set is created even for a remove, because the remove must be remembered: an
                // add stamped 3 that arrives after a remove stamped 5 stays hidden.
                document.sets.findOrInsert(op.set, [] { return SimpleOrSet{}; })
                    .remove(op.element, op.hlc);
                return {};
            },
            [&](const MapPutOperation &op) -> Result<void> {
                // Checked before the lookup, so `put` is never handed a null document here.
                if (!op.document)
                    return Failure::validation({}, "A map_put change carries no document.");
                if (AddRemoveMap *present = document.maps.find(op.map))
                    return present->put(op.key, op.document, change.hlc);
                // The new map is filled on the side and stored only once the put succeeds.
                // Creating it in the document first would leave an empty map behind after a
                // failure.
                AddRemoveMap map;
                if (auto put = map.put(op.key, op.document, change.hlc); !put)
                    return put;
                document.maps.set(op.map, std::move(map));
                return {};
            },
            [&](const MapRemoveOperation &op) -> Result<void> {
                document.maps.findOrInsert(op.map, AddRemoveMap::init).remove(op.key, op.hlc);
                return {};
            },
            [&](const AddSetAddOperation &op) -> Result<void> {
                document.addSets.findOrInsert(op.set, [] { return AddOnlySet{}; })
                    .add(op.id, op.element, change.hlc);
                return {};
            },
        },
        change.operation.kind());
    // A failed operation must not move the stamps or fill the metadata.
    if (!applied)
        return applied;
    updateMeta(document.meta, change);
    return {};
}

Result<CrdtDocument> applyCrdtOperation(const CrdtDocument &document, const ChangeEntry &change)
{
    // On failure the copy is dropped, and the caller gets only the failure.
    CrdtDocument copy = document;
    if (auto applied = applyCrdtOperationInPlace(copy, change); !applied)
        return applied.failure();
    return copy;
}

} // namespace zavro
