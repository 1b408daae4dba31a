/*
 * Compares a document with its stored state and writes one change for each record whose stamp
 * differs. Every container is walked the same way: look the name up in the stored document, then
 * the record, and append when it is absent or its stamp does not match. Values are not compared,
 * so an edit that kept its old stamp would go unnoticed. Something held only by the stored
 * document gives no change.
 */
#include "crdt/changes/local_changes.h"

namespace zavro {

namespace {

bool sameHlc(const Hlc &a, const Hlc &b)
{
    return a.compareTo(b) == 0;
}

} // namespace

std::vector<ChangeEntry> computeLocalChanges(const CrdtDocument &m, const CrdtDocument *s)
{
    std::vector<ChangeEntry> changes;
    // Each change repeats the document's identity and metadata; just the stamp and the operation
    // vary.
    const auto append = [&](const Hlc &hlc, CrdtOperation operation) {
        changes.push_back(ChangeEntry{.hlc = hlc,
                                      .createdAt = m.meta.createdAt,
                                      .ownerId = m.meta.ownerId,
                                      .documentId = m.id,
                                      .documentType = m.type,
                                      .operation = std::move(operation),
                                      .entityId = m.meta.entityId,
                                      .parentDocumentId = m.meta.parentDocumentId,
                                      .parentMap = m.meta.parentMap});
    };
    for (const auto &[name, reg] : m.fields) {
        // Without a stored document `old` is null for each name, so everything is reported.
        const LwwRegister *old = s ? s->fields.find(name) : nullptr;
        if (!old || !sameHlc(old->hlc, reg.hlc))
            append(reg.hlc, FieldSetOperation{name, reg.value, reg.hlc});
    }
    for (const auto &[name, flag] : m.flags) {
        const LwwFlag *old = s ? s->flags.find(name) : nullptr;
        if (!old || !sameHlc(old->hlc, flag.hlc))
            append(flag.hlc, FlagSetOperation{name, flag.value, flag.hlc});
    }
    for (const auto &[name, set] : m.sets) {
        const SimpleOrSet *old = s ? s->sets.find(name) : nullptr;
        // Adds and removes are separate records with their own stamps, so an element added and
        // later removed can give one change of each kind.
        for (const auto &[element, hlc] : set.adds()) {
            const Hlc *was = old ? old->adds().find(element) : nullptr;
            if (!was || !sameHlc(*was, hlc))
                append(hlc, SetAddOperation{name, element, hlc});
        }
        for (const auto &[element, hlc] : set.removes()) {
            const Hlc *was = old ? old->removes().find(element) : nullptr;
            if (!was || !sameHlc(*was, hlc))
                append(hlc, SetRemoveOperation{name, element, hlc});
        }
    }
    for (const auto &[name, set] : m.addSets) {
        const AddOnlySet *old = s ? s->addSets.find(name) : nullptr;
        for (const auto &[id, entry] : set.entries()) {
            const AddOnlySetEntry *was = old ? old->entries().find(id) : nullptr;
            // Here just a newer stamp counts, not merely a different one.
            if (!was || was->hlc.compareTo(entry.hlc) < 0)
                append(entry.hlc, AddSetAddOperation{name, id, entry.element});
        }
    }
    for (const auto &[name, map] : m.maps) {
        const AddRemoveMap *old = s ? s->maps.find(name) : nullptr;
        for (const auto &[key, entry] : map.entries()) {
            const AddRemoveMapEntry *was = old ? old->entries().find(key) : nullptr;
            if (entry.document) {
                // A child counts as changed by its own updatedAt; its inner fields are not
                // compared.
                const Hlc &updated = entry.document->meta.updatedAt;
                if (!was || !was->document || !sameHlc(was->document->meta.updatedAt, updated))
                    append(updated, MapPutOperation{name, key, entry.document});
            }
            // A key can give two changes: a child updated at 50 and deleted at 60 yields a put at
            // 50, then a remove at 60. A false flag yields nothing by itself.
            if (entry.deleted.value) {
                if (!was || !sameHlc(was->deleted.hlc, entry.deleted.hlc))
                    append(entry.deleted.hlc, MapRemoveOperation{name, key, entry.deleted.hlc});
            }
        }
    }
    return changes;
}

std::string changeKeyOf(const ChangeEntry &change)
{
    std::string key = change.hlc.toString();
    // The NUL keeps the parts apart: node "a" with document "bc" and node "ab" with document "c"
    // would otherwise end in the same text. It is pushed as a char because appending the literal
    // "\0" would add nothing.
    key.push_back('\0');
    key += change.documentId;
    return key;
}

} // namespace zavro
