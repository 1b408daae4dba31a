#pragma once

#include "crdt/clock/hlc.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace zavro {

/// Creation and update stamps and the identity around a document. Immutable value.
struct CrdtMeta
{
    Hlc createdAt;
    Hlc updatedAt;
    std::optional<std::string> entityId;
    /// The owning account; empty when not known.
    std::string ownerId;
    std::optional<std::string> parentDocumentId;
    std::optional<std::string> parentMap;

    CrdtMeta touch(const Hlc &hlc) const
    {
        CrdtMeta touched = *this;
        touched.updatedAt = hlc;
        return touched;
    }

    /// "created_at", "updated_at", "entity_id" (null when absent), "owner_id", then
    /// "parent_document_id" and "parent_map" only when present.
    nlohmann::ordered_json toJson() const;
    static Result<CrdtMeta> fromJson(const nlohmann::ordered_json &json);

    bool operator==(const CrdtMeta &) const = default;
};

} // namespace zavro
