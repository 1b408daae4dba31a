/*
 * Turns a change into its JSON map and back. Both writers share one envelope builder: toJson and
 * the older wire give it the operation as it is, the envelope-only wire gives it the operation
 * without its stamp. Reading takes the two stamps first, then checks the members in a fixed order
 * and hands the entry's stamp to the operation decoder. A helper's failure is passed on as it
 * came, so the caller gets the first mismatch met.
 */
#include "crdt/changes/change_entry.h"

#include "crdt/changes/canonical_operation.h"
#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

/// The change's map around the operation's map as given.
nlohmann::ordered_json envelopeOf(const ChangeEntry &change, std::string hlcText,
                                  nlohmann::ordered_json operation)
{
    // Ten is the full size: seven fixed members and three optional ones. They are appended in
    // ascending key order and nothing sorts them afterwards, so a new member has to go in at its
    // sorted place.
    auto json = emptyObject(10);
    appendMember(json, "created_at", change.createdAt.toString());
    appendMember(json, "document_id", change.documentId);
    appendMember(json, "document_type", change.documentType);
    if (change.entityId)
        appendMember(json, "entity_id", *change.entityId);
    appendMember(json, "hlc", std::move(hlcText));
    appendMember(json, "node_id", change.hlc.nodeId);
    appendMember(json, "operation", std::move(operation));
    appendMember(json, "owner_id", change.ownerId);
    if (change.parentDocumentId)
        appendMember(json, "parent_document_id", *change.parentDocumentId);
    if (change.parentMap)
        appendMember(json, "parent_map", *change.parentMap);
    return json;
}

} // namespace

nlohmann::ordered_json ChangeEntry::toJson() const
{
    return envelopeOf(*this, hlc.toString(), operation.toJson());
}

Result<nlohmann::ordered_json> ChangeEntry::toWireJson(bool envelopeOnly) const
{
    if (!envelopeOnly)
        return toJson();
    // One text serves both uses: normalize compares the operation's stamps with it, and only after
    // that is it moved into the envelope.
    std::string hlcText = hlc.toString();
    // The operation's own map is sorted by moving its values, not copied.
    auto canonical = CanonicalOperation::normalize(operation.toJson(), hlcText);
    if (!canonical)
        return canonical.failure();
    return envelopeOf(*this, std::move(hlcText), std::move(canonical).value());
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
    return fromWireJson(json, envelopeOnly, std::move(hlc).value(), std::move(createdAt).value());
}

Result<ChangeEntry> ChangeEntry::fromWireJson(const nlohmann::ordered_json &json, bool envelopeOnly,
                                              Hlc hlc, Hlc createdAt)
{
    if (!json.is_object())
        return Failure::decoding("change is not an object");
    // An empty owner_id is accepted here, since it means the owner is not known; a missing or
    // non-string one is not.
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
    // The envelope's stamp goes along because an envelope-only operation carries none of its own.
    // This has to come before the return below, which moves `hlc` away.
    auto operation = CrdtOperation::fromWireJson(*operationJson, hlc, envelopeOnly);
    if (!operation)
        return operation.failure();
    auto placement = readDocumentPlacement(json);
    if (!placement)
        return placement.failure();
    // These names refer into `placement`, so the moves below empty it in place.
    auto &[entityId, parentDocumentId, parentMap] = placement.value();
    return ChangeEntry{std::move(hlc),
                       std::move(createdAt),
                       owner->get<std::string>(),
                       std::move(documentId).value(),
                       std::move(documentType).value(),
                       std::move(operation).value(),
                       std::move(entityId),
                       std::move(parentDocumentId),
                       std::move(parentMap)};
}

} // namespace zavro
