#include "data/services/zavro_db/crdt_document_projection.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

std::optional<std::string> deriveEntityId(const CrdtDocument &document)
{
    if (document.meta.entityId)
        return document.meta.entityId;
    for (const char *name : {"homeEntityId", "awayEntityId", "entity_id"}) {
        const LwwRegister *reg = document.fields.find(name);
        if (!reg)
            continue;
        const auto &value = reg->value.get();
        // Non-text values are passed over: entity ids from peers are tolerated, not enforced.
        if (value.is_string() && !value.get_ref<const std::string &>().empty())
            return value.get<std::string>();
    }
    return std::nullopt;
}

Result<std::optional<std::string>> displayField(const CrdtDocument &document, const char *name)
{
    const LwwRegister *reg = document.fields.find(name);
    if (!reg)
        return std::optional<std::string>{};
    const auto &value = reg->value.get();
    if (value.is_null())
        return std::optional<std::string>{};
    if (!value.is_string())
        return Failure::decoding(std::string("type error: field \"") + name +
                                 "\" must be a text or null, got " + value.type_name());
    return std::optional<std::string>{value.get<std::string>()};
}

std::vector<std::string> setElements(const CrdtDocument &document, const char *name)
{
    const SimpleOrSet *set = document.sets.find(name);
    return set ? set->elements() : std::vector<std::string>{};
}

} // namespace

Result<CrdtDocumentProjection>
CrdtDocumentProjection::fromDocument(const CrdtDocument &document,
                                     std::optional<std::string> canonicalState)
{
    CrdtDocumentProjection projection;
    projection.entityId = deriveEntityId(document);
    projection.canonicalState =
        canonicalState ? std::move(*canonicalState) : BoundedJson::dump(document.toJson(true));
    projection.parentId =
        document.meta.parentDocumentId ? document.meta.parentDocumentId : projection.entityId;
    projection.parentMap = document.meta.parentMap;
    projection.tags = setElements(document, "tags");
    projection.rosterSlotIds = setElements(document, "roster_slot_ids");
    const LwwFlag *deleted = document.flags.find("deleted");
    projection.isDeleted = deleted && deleted->value;

    struct Display
    {
        const char *field;
        std::optional<std::string> CrdtDocumentProjection::*slot;
    };
    const Display displays[] = {
        {"title", &CrdtDocumentProjection::title},
        {"visibility", &CrdtDocumentProjection::visibility},
        {"sessionType", &CrdtDocumentProjection::sessionType},
        {"timestamp", &CrdtDocumentProjection::timestampUtc},
        {"status", &CrdtDocumentProjection::status},
    };
    for (const auto &display : displays) {
        auto value = displayField(document, display.field);
        if (!value)
            return value.failure();
        projection.*display.slot = std::move(value).value();
    }
    return projection;
}

} // namespace zavro
