/*
 * Derives the queryable columns of one stored document from its value: metadata and registers give
 * the entity and parent, registers give the display texts, and sets give the lists. Entity ids are
 * read leniently and display texts strictly, so a wrongly typed display text fails the whole
 * projection while a wrongly typed entity id is passed over. The database is not touched here.
 */
#include "data/services/zavro_db/crdt_document_projection.h"

#include "core/json/bounded_json.h"
#include "domain/documents/document_values.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

std::optional<std::string> deriveEntityId(const CrdtDocument &document)
{
    // An entity id in the metadata wins even when it is empty; only the registers below are tested
    // for emptiness.
    if (document.meta.entityId)
        return document.meta.entityId;
    // The order is the priority: with the number 7 in the home register and "t2" in the away one,
    // the number is passed over and "t2" is the result.
    for (const std::string_view name :
         {SessionKeys::homeEntityId, SessionKeys::awayEntityId, DocumentKeys::legacyEntityId}) {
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

Result<std::optional<std::string>> displayField(const CrdtDocument &document, std::string_view name)
{
    const LwwRegister *reg = document.fields.find(name);
    if (!reg)
        return std::optional<std::string>{};
    const auto &value = reg->value.get();
    // A missing register and an explicit null both give an empty optional, so the caller cannot
    // tell them apart.
    if (value.is_null())
        return std::optional<std::string>{};
    if (!value.is_string())
        return Failure::decoding("type error: field \"" + std::string{name} +
                                 "\" must be a text or null, got " + value.type_name());
    return std::optional<std::string>{value.get<std::string>()};
}

std::vector<std::string> setElements(const CrdtDocument &document, std::string_view name)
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
        canonicalState ? std::move(*canonicalState) : document.toJsonText(true);
    // Needs the entity id set above: a document without a parent of its own is filed under its
    // entity.
    projection.parentId =
        document.meta.parentDocumentId ? document.meta.parentDocumentId : projection.entityId;
    projection.parentMap = document.meta.parentMap;
    projection.tags = setElements(document, SceneKeys::tags);
    projection.rosterSlotIds = setElements(document, SceneKeys::rosterSlotIds);
    projection.isDeleted = isDocumentDeleted(document);

    struct Display
    {
        std::string_view field;
        std::optional<std::string> CrdtDocumentProjection::*slot;
    };
    const Display displays[] = {
        {SessionKeys::title, &CrdtDocumentProjection::title},
        {SceneKeys::visibility, &CrdtDocumentProjection::visibility},
        {SessionKeys::sessionType, &CrdtDocumentProjection::sessionType},
        {SceneKeys::timestamp, &CrdtDocumentProjection::timestampUtc},
        {DocumentKeys::status, &CrdtDocumentProjection::status},
    };
    // The first field of a wrong type ends the call, and the partly filled projection is dropped.
    for (const auto &display : displays) {
        auto value = displayField(document, display.field);
        if (!value)
            return value.failure();
        projection.*display.slot = std::move(value).value();
    }
    return projection;
}

} // namespace zavro
