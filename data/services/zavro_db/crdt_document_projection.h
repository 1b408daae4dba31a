#pragma once

#include "core/result/result.h"
#include "crdt/document/crdt_document.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The columns of a `documents` row and its child rows, derived from one document value, so that
/// queries select by type, entity, parent and deletion without decoding the stored state.
struct CrdtDocumentProjection
{
    std::string canonicalState;
    std::optional<std::string> entityId;
    std::optional<std::string> parentId;
    std::optional<std::string> parentMap;
    std::vector<std::string> tags;
    std::vector<std::string> rosterSlotIds;
    bool isDeleted = false;
    std::optional<std::string> title;
    std::optional<std::string> visibility;
    std::optional<std::string> sessionType;
    std::optional<std::string> timestampUtc;
    std::optional<std::string> status;

    /// `canonicalState`, when given, is stored unchanged (a baseline's text exactly as received).
    /// A display field holding neither text nor null fails with a type error.
    static Result<CrdtDocumentProjection>
    fromDocument(const CrdtDocument &document,
                 std::optional<std::string> canonicalState = std::nullopt);
};

} // namespace zavro
