/*
 * Computes the next state of a tag document from its stored state and new values, then reads and
 * writes through the document repository. The pure builders decide what changes and draw the
 * stamps; the coroutines around them add the lookup, pass on read failures and skip the write when
 * nothing differs.
 */
#include "data/repositories/tags/tag_document_writer.h"

#include "data/repositories/crdt/crdt_document_repository.h"

#include "crdt/clock/hlc_clock.h"

namespace zavro {

std::optional<CrdtDocument> TagDocumentWriter::save(const std::optional<CrdtDocument> &stored,
                                                    const TagDocumentValues &values,
                                                    HlcClock &clock)
{
    if (!stored) {
        // A new document with two fields draws five stamps: creation, one per field, the "deleted"
        // flag and the update stamp. The update stamp is drawn last so that it follows those of
        // the contents.
        const Hlc created = clock.next();
        CrdtDocument document(
            values.id,
            CrdtMeta{created, created, values.entityId, values.ownerId, std::nullopt, std::nullopt},
            values.type);
        for (const auto &[key, value] : values.fields)
            document.fields.set(key, LwwRegister{value, clock.next()});
        document.flags.set("deleted", LwwFlag{false, clock.next()});
        document.meta.updatedAt = clock.next();
        return document;
    }

    CrdtDocument document = *stored;
    bool changed = false;
    for (const auto &[key, value] : values.fields) {
        const LwwRegister *present = document.fields.find(key);
        const JsonValue before = present ? present->value : JsonValue{};
        // Equal values must not be stamped again: a fresh stamp would let this unchanged value win
        // over another device's edit in a last-writer-wins merge.
        if (before == value)
            continue;
        document.fields.set(key, LwwRegister{value, clock.next()});
        changed = true;
    }
    // Only registers count as a change. The entity and owner in `values` are taken over just when
    // at least one register differs.
    if (!changed)
        return std::nullopt;
    // The creation stamp is carried over; the update stamp is drawn after the registers' stamps.
    document.meta = CrdtMeta{stored->meta.createdAt, clock.next(), values.entityId,
                             values.ownerId,         std::nullopt, std::nullopt};
    return document;
}

CrdtDocument TagDocumentWriter::tombstone(const CrdtDocument &stored, HlcClock &clock)
{
    CrdtDocument document = stored;
    // One stamp serves both the flag and the meta, so the update time equals the moment of
    // deletion. A document that is already deleted gets a fresh stamp too.
    const Hlc stamp = clock.next();
    document.flags.set("deleted", LwwFlag{true, stamp});
    document.meta = CrdtMeta{stored.meta.createdAt, stamp,        stored.meta.entityId,
                             stored.meta.ownerId,   std::nullopt, std::nullopt};
    return document;
}

QCoro::Task<Result<void>> TagDocumentWriter::write(CrdtDocumentRepository &documents,
                                                   HlcClock &clock, TagDocumentValues values)
{
    auto stored = co_await documents.getDocument(values.id);
    if (!stored)
        co_return stored.failure();
    auto document = save(stored.value(), values, clock);
    // No document means the stored one already holds these values, which counts as success.
    if (!document)
        co_return Result<void>{};
    co_return co_await documents.upsertDocument(std::move(*document));
}

QCoro::Task<Result<void>> TagDocumentWriter::writeTombstone(CrdtDocumentRepository &documents,
                                                            HlcClock &clock, std::string id,
                                                            std::string type)
{
    auto stored = co_await documents.getDocument(id);
    if (!stored)
        co_return stored.failure();
    // An id from a stale view or another screen must not flag a session or scene deleted.
    if (!stored.value() || stored.value()->type != type)
        co_return Failure::notFound(type + " " + id + " not found");
    co_return co_await documents.upsertDocument(tombstone(*stored.value(), clock));
}

} // namespace zavro
