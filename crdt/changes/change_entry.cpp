#include "crdt/changes/change_entry.h"

#include "crdt/changes/canonical_operation.h"
#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

namespace zavro {

nlohmann::ordered_json ChangeEntry::toJson() const
{
    auto json = emptyObject();
    appendMember(json, "created_at", createdAt.toString());
    appendMember(json, "document_id", documentId);
    appendMember(json, "document_type", documentType);
    if (entityId)
        appendMember(json, "entity_id", *entityId);
    appendMember(json, "hlc", hlc.toString());
    appendMember(json, "node_id", hlc.nodeId);
    appendMember(json, "operation", operation.toJson());
    appendMember(json, "owner_id", ownerId);
    if (parentDocumentId)
        appendMember(json, "parent_document_id", *parentDocumentId);
    if (parentMap)
        appendMember(json, "parent_map", *parentMap);
    return json;
}

Result<nlohmann::ordered_json> ChangeEntry::toWireJson(bool envelopeOnly) const
{
    auto json = toJson();
    if (!envelopeOnly)
        return json;
    auto &operationJson = json["operation"];
    auto canonical = CanonicalOperation::normalize(operationJson, hlc.toString());
    if (!canonical)
        return canonical.failure();
    operationJson = std::move(canonical).value();
    return json;
}

Result<ChangeEntry> ChangeEntry::fromWireJson(const nlohmann::ordered_json &json, bool envelopeOnly)
{
    if (!json.is_object())
        return Failure::decoding("change is not an object");
    auto hlc = readHlc(json, "hlc");
    if (!hlc)
        return hlc.failure();
    auto createdAt = readHlc(json, "created_at");
    if (!createdAt)
        return createdAt.failure();
    const auto owner = json.find("owner_id");
    if (owner == json.end() || !owner->is_string())
        return Failure::decoding("owner_id missing or non-string");
    auto documentId = readText(json, "document_id");
    if (!documentId)
        return documentId.failure();
    auto documentType = readText(json, "document_type");
    if (!documentType)
        return documentType.failure();
    const auto operationJson = json.find("operation");
    if (operationJson == json.end() || !operationJson->is_object())
        return Failure::decoding("operation is not an object");
    // Every later walk over the operation recurses; a hostile depth ends here.
    if (jsonDepth(*operationJson, maxJsonDepth) > maxJsonDepth)
        return Failure::decoding("operation nests too deeply");
    auto operation = CrdtOperation::fromWireJson(*operationJson, hlc.value(), envelopeOnly);
    if (!operation)
        return operation.failure();
    auto placement = readDocumentPlacement(json);
    if (!placement)
        return placement.failure();
    auto &[entityId, parentDocumentId, parentMap] = placement.value();
    return ChangeEntry{std::move(hlc).value(),
                       std::move(createdAt).value(),
                       owner->get<std::string>(),
                       std::move(documentId).value(),
                       std::move(documentType).value(),
                       std::move(operation).value(),
                       std::move(entityId),
                       std::move(parentDocumentId),
                       std::move(parentMap)};
}

} // namespace zavro
