#pragma once

#include "crdt/clock/hlc.h"
#include "crdt/fields/insertion_ordered_map.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// An observed-remove set of texts: the latest add and the latest remove stamp of each element.
/// Mutable: `add` and `remove` change it in place.
class SimpleOrSet
{
public:
    SimpleOrSet() = default;
    SimpleOrSet(InsertionOrderedMap<Hlc> adds, InsertionOrderedMap<Hlc> removes)
        : m_adds(std::move(adds)), m_removes(std::move(removes))
    {}

    /// Records the add when it is newer than the element's latest add; older or equal is ignored.
    void add(std::string_view element, const Hlc &hlc);
    /// The same on the removes. A remove of an element never added is kept: it hides any later
    /// arriving add that is not newer.
    void remove(std::string_view element, const Hlc &hlc);
    /// Members in the insertion order of the adds: an add newer than its remove, or no remove.
    std::vector<std::string> elements() const;
    bool contains(std::string_view element) const;

    /// Per element the newer add and the newer remove of both replicas.
    static SimpleOrSet merge(const SimpleOrSet &own, const SimpleOrSet &other);
    /// `merge(*this, other)` in place.
    void mergeFrom(const SimpleOrSet &other);

    const InsertionOrderedMap<Hlc> &adds() const { return m_adds; }
    const InsertionOrderedMap<Hlc> &removes() const { return m_removes; }

    /// {"adds": {element: hlc}, "removes": {...}}; both always written.
    nlohmann::ordered_json toJson() const;
    /// A missing or null "adds" or "removes" is empty.
    static Result<SimpleOrSet> fromJson(const nlohmann::ordered_json &json);

    /// Same elements with equal stamps in both maps, whatever their order.
    bool operator==(const SimpleOrSet &other) const;

private:
    InsertionOrderedMap<Hlc> m_adds;
    InsertionOrderedMap<Hlc> m_removes;
};

} // namespace zavro
