#pragma once

#include "crdt/document/add_remove_map.h"
#include "crdt/document/crdt_meta.h"
#include "crdt/fields/add_only_set.h"
#include "crdt/fields/insertion_ordered_map.h"
#include "crdt/fields/lww_flag.h"
#include "crdt/fields/lww_register.h"
#include "crdt/fields/simple_or_set.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace zavro {

/// The unit of shared data: a state-based CRDT of registers, flags, OR-sets, add-only sets and
/// child maps, with its metadata. Every container keeps its first-insertion order and is written
/// in it; that order is local to a replica and not part of the converged state.
///
/// Convergence rests on these assumptions:
/// - A stamp names one edit of one node: two registers, add-only entries or children carrying an
///   equal stamp carry an equal value. Where they would not, the merge keeps own's and replicas
///   could differ; `HlcClock` issues every local stamp only once, which upholds it.
/// - Every part merges by a join (newer stamp, true on equal flag stamps, per-element maxima,
///   smaller of two texts), so merges commute, associate and are idempotent, and applying an
///   operation equals merging a document that holds only that operation's part.
/// - The metadata of an operation's change (entity, parents) is the document's as written and does
///   not change over its life: `applyCrdtOperation` keeps a present value, where `merge` takes the
///   smaller of two present values, and the two only agree while the values agree.
/// A document has no equality of its own; callers compare its parts or its JSON.
struct CrdtDocument
{
    std::string id;
    std::string type;
    InsertionOrderedMap<LwwRegister> fields;
    InsertionOrderedMap<SimpleOrSet> sets;
    InsertionOrderedMap<AddRemoveMap> maps;
    InsertionOrderedMap<AddOnlySet> addSets;
    InsertionOrderedMap<LwwFlag> flags;
    CrdtMeta meta;

    CrdtDocument() = default;
    CrdtDocument(std::string documentId, CrdtMeta documentMeta, std::string documentType)
        : id(std::move(documentId)), type(std::move(documentType)), meta(std::move(documentMeta))
    {}

    /// A new document from own and other; fails with "Cannot merge CRDT documents with different
    /// identities." when the ids or types differ, here or in a child under one key.
    static Result<CrdtDocument> merge(const CrdtDocument &own, const CrdtDocument &other);

    /// Keys "add_sets", "fields", "flags", "id", "maps", "meta", "sets", "type"; child maps leave
    /// out tombstone-only entries unless asked (the store writes them, "map_put" does not).
    nlohmann::ordered_json toJson(bool includeTombstoneOnlyMapEntries = false) const;
    /// The text `BoundedJson::dump` gives for `toJson(includeTombstoneOnlyMapEntries)`, byte for
    /// byte, written without building the tree of the document's own fields and metadata: every
    /// stored write turns a document into this text.
    std::string toJsonText(bool includeTombstoneOnlyMapEntries = false) const;
    /// Absent or null containers are empty; "id" and "type" must be texts and "meta" an object.
    /// Any mismatch, malformed stamp or nesting past `maxJsonDepth` fails the whole read.
    static Result<CrdtDocument> fromJson(const nlohmann::ordered_json &json);

    /// Owner ids: a known one beats an empty one, else the smaller (UTF-16).
    static std::string mergeOwnerId(const std::string &a, const std::string &b);
    /// The smaller of two texts (UTF-16), `a` when equal.
    static const std::string &pickDeterministicString(const std::string &a, const std::string &b);
    /// A present text beats an absent one, else the smaller.
    static std::optional<std::string>
    pickDeterministicNullable(const std::optional<std::string> &a,
                              const std::optional<std::string> &b);
};

/// "Cannot merge CRDT documents with different identities."
Failure differentIdentitiesFailure();

} // namespace zavro
