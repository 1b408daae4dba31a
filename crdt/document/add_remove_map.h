#pragma once

#include "crdt/clock/hlc.h"
#include "crdt/fields/insertion_ordered_map.h"
#include "crdt/fields/lww_flag.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavro {

struct CrdtDocument;

/// One key of a child map: the child document (none for a tombstone-only entry) and its deleted
/// flag. Children are immutable and shared between copies of the map; a change replaces them.
struct AddRemoveMapEntry
{
    std::shared_ptr<const CrdtDocument> document;
    LwwFlag deleted;
};

/// A map of child documents with add/remove semantics: a remove only sets the deleted flag, so a
/// child is never dropped and a later put revives it with its document merged into the kept one.
class AddRemoveMap
{
public:
    AddRemoveMap() = default;
    /// The entries as they were read, first insertion order kept.
    explicit AddRemoveMap(InsertionOrderedMap<AddRemoveMapEntry> entries)
        : m_entries(std::move(entries))
    {}
    static AddRemoveMap init() { return {}; }

    /// Merges `document` into the present child (or stores it) and sets deleted false at `hlc`.
    /// Fails, changing nothing, when the present child has another id or type.
    Result<void> put(std::string_view key, CrdtDocument document, const Hlc &hlc);
    /// The same with a shared child, stored without a copy when the key is new.
    Result<void> put(std::string_view key, std::shared_ptr<const CrdtDocument> document,
                     const Hlc &hlc);
    /// Sets deleted true at `hlc`; an unknown key becomes a tombstone-only entry.
    void remove(std::string_view key, const Hlc &hlc);
    /// Keys not deleted that hold a document, in entry order.
    std::vector<std::pair<std::string, const CrdtDocument *>> active() const;

    /// Per key: the merge of both children (or the one that exists) and the flag merge of the
    /// deleted flags (true wins at equal stamps). Fails when two children differ in identity.
    static Result<AddRemoveMap> merge(const AddRemoveMap &own, const AddRemoveMap &other);

    const InsertionOrderedMap<AddRemoveMapEntry> &entries() const { return m_entries; }

    /// {key: {"value": document or null, "deleted": flag}}; tombstone-only entries only on request.
    nlohmann::ordered_json toJson(bool includeTombstoneOnly = false) const;
    static Result<AddRemoveMap> fromJson(const nlohmann::ordered_json &json);

private:
    InsertionOrderedMap<AddRemoveMapEntry> m_entries;
};

} // namespace zavro
