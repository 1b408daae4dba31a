#pragma once

#include "crdt/clock/hlc.h"
#include "crdt/fields/insertion_ordered_map.h"
#include "crdt/json/json_value.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace zavro {

/// One element of an add-only set: never null.
struct AddOnlySetEntry
{
    JsonValue element;
    Hlc hlc;

    bool operator==(const AddOnlySetEntry &) const = default;
};

/// A grow-only set keyed by id; an id's element is only replaced by one with a newer stamp.
/// Mutable: `add` changes it in place.
class AddOnlySet
{
public:
    AddOnlySet() = default;
    explicit AddOnlySet(InsertionOrderedMap<AddOnlySetEntry> entries)
        : m_entries(std::move(entries))
    {}

    /// Stores the element when the id is new or the stamp newer; an equal stamp keeps the first.
    void add(std::string_view id, JsonValue element, const Hlc &hlc);
    /// Own's entries, each replaced by other's where other's stamp is newer, then other's new ids.
    static AddOnlySet merge(const AddOnlySet &own, const AddOnlySet &other);
    void mergeFrom(const AddOnlySet &other);

    const InsertionOrderedMap<AddOnlySetEntry> &entries() const { return m_entries; }

    /// {id: {"value": element, "hlc": "..."}}.
    nlohmann::ordered_json toJson() const;
    /// Each entry must be an object with a non-null "value" and a stamp text "hlc".
    static Result<AddOnlySet> fromJson(const nlohmann::ordered_json &json);

    bool operator==(const AddOnlySet &) const = default;

private:
    InsertionOrderedMap<AddOnlySetEntry> m_entries;
};

} // namespace zavro
