/*
 * Converts a document's metadata to a JSON object and back, with its stamps written as text.
 * Reading takes the members one after another and returns the first failure it meets, so a caller
 * gets either complete metadata or the reason one part was refused.
 */
#include "crdt/document/crdt_meta.h"

#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

namespace zavro {

nlohmann::ordered_json CrdtMeta::toJson() const
{
    auto json = emptyObject(6);
    appendMember(json, "created_at", createdAt.toString());
    appendMember(json, "updated_at", updatedAt.toString());
    appendMember(json, "entity_id",
                 entityId ? nlohmann::ordered_json(*entityId) : nlohmann::ordered_json());
    appendMember(json, "owner_id", ownerId);
    if (parentDocumentId)
        appendMember(json, "parent_document_id", *parentDocumentId);
    if (parentMap)
        appendMember(json, "parent_map", *parentMap);
    return json;
}

Result<CrdtMeta> CrdtMeta::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Failure::decoding("meta is not an object");
    auto createdAt = readHlc(json, "created_at");
    if (!createdAt)
        return createdAt.failure();
    auto updatedAt = readHlc(json, "updated_at");
    if (!updatedAt)
        return updatedAt.failure();
    auto ownerId = readText(json, "owner_id");
    if (!ownerId)
        return ownerId.failure();
    auto placement = readDocumentPlacement(json);
    if (!placement)
        return placement.failure();
    auto &[entityId, parentDocumentId, parentMap] = placement.value();
    // The values must follow the field order of the struct: exchanging the two parent values would
    // still compile and would silently swap them. The bindings are references, so these moves
    // empty the placement result.
    return CrdtMeta{std::move(createdAt).value(), std::move(updatedAt).value(),
                    std::move(entityId),          std::move(ownerId).value(),
                    std::move(parentDocumentId),  std::move(parentMap)};
}

} // namespace zavro
