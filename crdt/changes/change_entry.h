#pragma once

#include "crdt/clock/hlc.h"
#include "crdt/operations/crdt_operation.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace zavro {

/// One change of one document: its stamp, one operation and the document's identity and metadata
/// as written, enough for a device that never saw the document to create it. The record of the
/// change log and the unit of every sync message, identified by its stamp text and document id.
struct ChangeEntry
{
    Hlc hlc;
    Hlc createdAt;
    /// Empty when not known.
    std::string ownerId;
    std::string documentId;
    std::string documentType;
    CrdtOperation operation;
    std::optional<std::string> entityId;
    std::optional<std::string> parentDocumentId;
    std::optional<std::string> parentMap;

    /// Keys "created_at", "document_id", "document_type", "entity_id" (when present), "hlc",
    /// "node_id" (the node of hlc), "operation", "owner_id", "parent_document_id", "parent_map"
    /// (each when present).
    nlohmann::ordered_json toJson() const;
    /// On the older wire exactly `toJson`; on the envelope-only wire with the operation in its
    /// canonical form, at the same position. Fails when the operation's stamp is not the entry's.
    Result<nlohmann::ordered_json> toWireJson(bool envelopeOnly) const;
    /// Decodes a wire change (checked before by `WireChangeValidator`); the first mismatch fails.
    /// "node_id" and unknown keys are not read.
    static Result<ChangeEntry> fromWireJson(const nlohmann::ordered_json &json, bool envelopeOnly);
    /// The same with its "hlc" and "created_at" stamps as the validator read them from `json`,
    /// which are not read again.
    static Result<ChangeEntry> fromWireJson(const nlohmann::ordered_json &json, bool envelopeOnly,
                                            Hlc hlc, Hlc createdAt);
};

} // namespace zavro
