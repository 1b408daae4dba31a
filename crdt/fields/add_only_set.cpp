/*
 * Keeps one stamped element per id and lets only a strictly newer stamp replace it. Direct
 * additions and merges both pass through add, so they settle conflicts by the same rule, while
 * fromJson fills a fresh map directly and hands it over only once every entry has been read.
 */
#include "crdt/fields/add_only_set.h"

#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

namespace zavro {

void AddOnlySet::add(std::string_view id, JsonValue element, const Hlc &hlc)
{
    if (AddOnlySetEntry *present = m_entries.find(id)) {
        // A replaced element keeps its id's place in the order. With stamp 5 stored, an add at 5
        // or 4 changes nothing, and one at 6 replaces both element and stamp.
        if (hlc.compareTo(present->hlc) > 0)
            *present = AddOnlySetEntry{std::move(element), hlc};
        return;
    }
    m_entries.set(std::string{id}, AddOnlySetEntry{std::move(element), hlc});
}

AddOnlySet AddOnlySet::merge(const AddOnlySet &own, const AddOnlySet &other)
{
    AddOnlySet merged = own;
    merged.mergeFrom(other);
    return merged;
}

void AddOnlySet::mergeFrom(const AddOnlySet &other)
{
    for (const auto &[id, entry] : other.m_entries)
        add(id, entry.element, entry.hlc);
}

nlohmann::ordered_json AddOnlySet::toJson() const
{
    auto json = emptyObject(m_entries.size());
    for (const auto &[id, entry] : m_entries) {
        auto item = emptyObject(2);
        appendMember(item, "value", entry.element.get());
        appendMember(item, "hlc", entry.hlc.toString());
        appendMember(json, id, std::move(item));
    }
    return json;
}

Result<AddOnlySet> AddOnlySet::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Failure::decoding("add-only set is not an object");
    InsertionOrderedMap<AddOnlySetEntry> entries;
    for (const auto &[id, item] : json.items()) {
        if (!item.is_object())
            return Failure::decoding("add-only set entry " + id + " is not an object");
        const auto value = item.find("value");
        // A JSON null is refused like a missing member, which keeps null elements out of a loaded
        // set.
        if (value == item.end() || value->is_null())
            return Failure::decoding("add-only set entry " + id + " has no value");
        auto hlc = readHlc(item, "hlc");
        if (!hlc)
            return hlc.failure();
        entries.set(id, AddOnlySetEntry{JsonValue{*value}, std::move(hlc).value()});
    }
    return AddOnlySet(std::move(entries));
}

} // namespace zavro
