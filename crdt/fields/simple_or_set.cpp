/*
 * Tracks membership with two maps, the newest add stamp and the newest remove stamp of each
 * element, and derives presence by comparing the two on each query. Nothing is erased: a remove
 * only records a stamp, so it still counts when an older add arrives later through a merge.
 * Because an update keeps the larger stamp, merging in another order or repeatedly ends with the
 * same stamps.
 */
#include "crdt/fields/simple_or_set.h"

#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

// An equal or older stamp is ignored, so applying the same change twice has no further effect.
void recordNewer(InsertionOrderedMap<Hlc> &map, std::string_view element, const Hlc &hlc)
{
    if (Hlc *present = map.find(element)) {
        if (hlc.compareTo(*present) > 0)
            *present = hlc;
        return;
    }
    map.set(std::string{element}, hlc);
}

// Lookup by key ignores insertion order, which can differ between replicas that met the same
// elements in another sequence. The size check is needed as well: {x} against {x, y} would
// otherwise pass, since only the keys of a are looked up.
bool mapsEqual(const InsertionOrderedMap<Hlc> &a, const InsertionOrderedMap<Hlc> &b)
{
    if (a.size() != b.size())
        return false;
    for (const auto &[element, hlc] : a) {
        const Hlc *other = b.find(element);
        if (other == nullptr || !(*other == hlc))
            return false;
    }
    return true;
}

nlohmann::ordered_json stampsJson(const InsertionOrderedMap<Hlc> &map)
{
    auto json = emptyObject(map.size());
    for (const auto &[element, hlc] : map)
        appendMember(json, element, hlc.toString());
    return json;
}

Result<InsertionOrderedMap<Hlc>> stampsFromJson(const nlohmann::ordered_json &json, const char *key)
{
    InsertionOrderedMap<Hlc> map;
    const auto it = json.find(key);
    // An absent or null map reads as empty; any other non-object is a decoding failure.
    if (it == json.end() || it->is_null())
        return map;
    if (!it->is_object())
        return Failure::decoding(std::string{key} + " is not an object");
    for (const auto &[element, stamp] : it->items()) {
        auto hlc = hlcFromJson(stamp, key);
        if (!hlc)
            return hlc.failure();
        map.set(element, std::move(hlc).value());
    }
    return map;
}

} // namespace

void SimpleOrSet::add(std::string_view element, const Hlc &hlc)
{
    recordNewer(m_adds, element, hlc);
}

void SimpleOrSet::remove(std::string_view element, const Hlc &hlc)
{
    recordNewer(m_removes, element, hlc);
}

bool SimpleOrSet::contains(std::string_view element) const
{
    const Hlc *added = m_adds.find(element);
    if (added == nullptr)
        return false;
    const Hlc *removed = m_removes.find(element);
    // A tie goes to the remove: an element added at 5 and removed at 5 is absent, and an add at 6
    // brings it back.
    return removed == nullptr || added->compareTo(*removed) > 0;
}

std::vector<std::string> SimpleOrSet::elements() const
{
    std::vector<std::string> members;
    for (const auto &[element, hlc] : m_adds) {
        // Applies the same test as contains. The result follows the order of first adds, so a
        // re-added element returns to its old place.
        const Hlc *removed = m_removes.find(element);
        if (removed == nullptr || hlc.compareTo(*removed) > 0)
            members.push_back(element);
    }
    return members;
}

SimpleOrSet SimpleOrSet::merge(const SimpleOrSet &own, const SimpleOrSet &other)
{
    SimpleOrSet merged = own;
    merged.mergeFrom(other);
    return merged;
}

void SimpleOrSet::mergeFrom(const SimpleOrSet &other)
{
    for (const auto &[element, hlc] : other.m_adds)
        recordNewer(m_adds, element, hlc);
    for (const auto &[element, hlc] : other.m_removes)
        recordNewer(m_removes, element, hlc);
}

nlohmann::ordered_json SimpleOrSet::toJson() const
{
    auto json = emptyObject(2);
    appendMember(json, "adds", stampsJson(m_adds));
    appendMember(json, "removes", stampsJson(m_removes));
    return json;
}

Result<SimpleOrSet> SimpleOrSet::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Failure::decoding("set is not an object");
    auto adds = stampsFromJson(json, "adds");
    if (!adds)
        return adds.failure();
    auto removes = stampsFromJson(json, "removes");
    if (!removes)
        return removes.failure();
    return SimpleOrSet(std::move(adds).value(), std::move(removes).value());
}

bool SimpleOrSet::operator==(const SimpleOrSet &other) const
{
    return mapsEqual(m_adds, other.m_adds) && mapsEqual(m_removes, other.m_removes);
}

} // namespace zavro
