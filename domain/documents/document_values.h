#pragma once

#include "core/json/json_members.h"
#include "crdt/document/crdt_document.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// The keys every document type shares.
struct DocumentKeys
{
    /// The tombstone flag; a document is never removed, only flagged.
    static constexpr std::string_view deleted = "deleted";
    /// A register naming the owning entity, written by older peers instead of the meta's.
    static constexpr std::string_view legacyEntityId = "entity_id";
    /// A display register that the store projects into its own column for any type.
    static constexpr std::string_view status = "status";
};

/// Whether the document carries the tombstone flag set.
bool isDocumentDeleted(const CrdtDocument &document);
/// The documents in a stable order the store does not give: by creation stamp, then id.
void sortByCreation(std::vector<CrdtDocument> &documents);

// Value rules the schema readers share.

/// Trimmed; none when blank or absent.
std::optional<std::string> trimmedNonBlank(const std::optional<std::string> &text);
/// A number truncated towards zero, else 0.
std::int64_t sortIndexOf(const nlohmann::ordered_json *value);
/// Absent is true; a boolean is itself; a number is true unless zero; "false" and "0" (any case)
/// are false and every other text true; any other kind is true.
bool additiveBool(const nlohmann::ordered_json *value);

} // namespace zavro

// Unwraps a Result into `target`, or returns its failure from the enclosing function.
#define ZAVRO_READ(target, expression)                                                             \
    auto target##Read = (expression);                                                              \
    if (!target##Read)                                                                             \
        return target##Read.failure();                                                             \
    auto target = std::move(target##Read).value()
