/*
 * Builds the document to store when a whole set of values is saved, and the flagged copy when one
 * is deleted. Both work on copies, so the stored document stays as it was, and the stamps come
 * from the caller's clock in the order of the statements.
 */
#include "domain/documents/register_save.h"

#include "domain/documents/document_values.h"

#include "crdt/clock/hlc_clock.h"

namespace zavro {

std::optional<CrdtDocument> RegisterSave::save(const std::optional<CrdtDocument> &stored,
                                               const RegisterValues &values, HlcClock &clock)
{
    if (!stored) {
        const Hlc created = clock.next();
        CrdtDocument document(
            values.id,
            CrdtMeta{created, created, values.entityId, values.ownerId, std::nullopt, std::nullopt},
            std::string{values.type});
        for (const auto &[key, value] : values.fields)
            document.fields.set(std::string{key}, LwwRegister{value, clock.next()});
        document.flags.set(std::string{DocumentKeys::deleted}, LwwFlag{false, clock.next()});
        // Drawn last, so the update stamp is later than those of the registers and the flag; three
        // fields use six stamps in total.
        document.meta.updatedAt = clock.next();
        return document;
    }

    CrdtDocument document = *stored;
    bool changed = false;
    for (const auto &[key, value] : values.fields) {
        // Looked up in the working copy, so a key listed twice is compared with the value set just
        // before.
        const LwwRegister *present = document.fields.find(key);
        const JsonValue before = present ? present->value : JsonValue{};
        if (before == value)
            continue;
        document.fields.set(std::string{key}, LwwRegister{value, clock.next()});
        changed = true;
    }
    // Registers alone decide this; without a difference no stamp has been drawn from the clock.
    if (!changed)
        return std::nullopt;
    document.meta = CrdtMeta{stored->meta.createdAt, clock.next(), values.entityId,
                             values.ownerId,         std::nullopt, std::nullopt};
    return document;
}

CrdtDocument RegisterSave::tombstone(const CrdtDocument &stored, HlcClock &clock)
{
    CrdtDocument document = stored;
    // One stamp serves both the flag and the update, so the two cannot disagree about when the
    // deletion happened.
    const Hlc stamp = clock.next();
    document.flags.set(std::string{DocumentKeys::deleted}, LwwFlag{true, stamp});
    document.meta = CrdtMeta{stored.meta.createdAt, stamp,        stored.meta.entityId,
                             stored.meta.ownerId,   std::nullopt, std::nullopt};
    return document;
}

} // namespace zavro
