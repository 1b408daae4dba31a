/*
 * Brings an operation into one canonical form, so that key order in the input does not affect the
 * result. The stamps and nesting depth are checked first, then objects are rebuilt recursively
 * with sorted keys, and last the two top-level stamps are removed. A copying and a moving set of
 * functions do the same work and must keep giving equal results.
 */
#include "crdt/changes/canonical_operation.h"

#include "crdt/json/json_read.h"
#include "crdt/text/utf16_order.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace zavro {

namespace {

nlohmann::ordered_json normalizeValue(const nlohmann::ordered_json &value);

nlohmann::ordered_json normalizeMap(const nlohmann::ordered_json &object)
{
    // Sorting pointers avoids copying whole values; they stay valid because the source is not
    // changed meanwhile.
    std::vector<const std::pair<const std::string, nlohmann::ordered_json> *> members;
    const auto &source = object.get_ref<const nlohmann::ordered_json::object_t &>();
    members.reserve(source.size());
    for (const auto &member : source)
        members.push_back(&member);
    std::sort(members.begin(), members.end(),
              [](const auto *a, const auto *b) { return lessUtf16(a->first, b->first); });
    // An ordered_json object keeps insertion order, so appending in sorted order is what fixes the
    // order of the output.
    auto sorted = emptyObject(members.size());
    for (const auto *member : members)
        appendMember(sorted, member->first, normalizeValue(member->second));
    return sorted;
}

nlohmann::ordered_json normalizeValue(const nlohmann::ordered_json &value)
{
    if (value.is_object())
        return normalizeMap(value);
    // The order of array elements carries meaning and is kept; only objects inside them are
    // sorted.
    if (value.is_array()) {
        auto list = nlohmann::ordered_json::array();
        for (const auto &element : value)
            list.push_back(normalizeValue(element));
        return list;
    }
    return value;
}

// Must be declared before the moving normalizeMap: without it, the call there would bind to the
// const overload and silently copy each value.
nlohmann::ordered_json normalizeValue(nlohmann::ordered_json &&value);

/// The sorted copy of an object whose values are moved into it; the keys are copied (an object's
/// keys are const).
nlohmann::ordered_json normalizeMap(nlohmann::ordered_json &&object)
{
    using Member = std::pair<const std::string, nlohmann::ordered_json>;
    std::vector<Member *> members;
    auto &source = object.get_ref<nlohmann::ordered_json::object_t &>();
    members.reserve(source.size());
    for (auto &member : source)
        members.push_back(&member);
    std::sort(members.begin(), members.end(),
              [](const Member *a, const Member *b) { return lessUtf16(a->first, b->first); });
    auto sorted = emptyObject(members.size());
    for (auto *member : members)
        appendMember(sorted, member->first, normalizeValue(std::move(member->second)));
    return sorted;
}

nlohmann::ordered_json normalizeValue(nlohmann::ordered_json &&value)
{
    // Objects are rebuilt, arrays are updated in place, and other values are moved out unchanged.
    if (value.is_object())
        return normalizeMap(std::move(value));
    if (value.is_array())
        for (auto &element : value)
            element = normalizeValue(std::move(element));
    return std::move(value);
}

/// Whether each operation stamp the operation carries is the envelope's.
Result<void> checkStamps(const nlohmann::ordered_json &operation, std::string_view envelopeHlc)
{
    // normalizeMap takes the object by reference, which throws on any other type, so this turns
    // that case into a failure.
    if (!operation.is_object())
        return Failure::decoding("operation is not an object");
    // The normalizing functions recurse once per level, so this limit also bounds their stack use.
    if (jsonDepth(operation, maxJsonDepth) > maxJsonDepth)
        return Failure::decoding("operation nests too deeply");
    // A missing stamp is accepted, but one that is present must be a string equal to the
    // envelope's; null or a number fails. Removing the stamps later therefore loses nothing the
    // envelope does not hold. Stamps in nested objects are neither checked nor removed.
    for (const char *key : {"hlc", "tombstone_hlc"}) {
        const auto it = operation.find(key);
        if (it != operation.end() &&
            !(it->is_string() && it->get_ref<const std::string &>() == envelopeHlc))
            return Failure::decoding("The operation HLC does not match the envelope HLC.");
    }
    return Result<void>{};
}

} // namespace

Result<nlohmann::ordered_json>
CanonicalOperation::normalize(const nlohmann::ordered_json &operation, std::string_view envelopeHlc)
{
    if (auto checked = checkStamps(operation, envelopeHlc); !checked)
        return checked.failure();
    auto canonical = normalizeMap(operation);
    // Erasing a key that is absent does nothing, and the other members keep their sorted order.
    canonical.erase("hlc");
    canonical.erase("tombstone_hlc");
    return canonical;
}

Result<nlohmann::ordered_json> CanonicalOperation::normalize(nlohmann::ordered_json &&operation,
                                                             std::string_view envelopeHlc)
{
    // The check only reads, so on failure the caller's operation is still intact; after success
    // its values have been moved out.
    if (auto checked = checkStamps(operation, envelopeHlc); !checked)
        return checked.failure();
    auto canonical = normalizeMap(std::move(operation));
    canonical.erase("hlc");
    canonical.erase("tombstone_hlc");
    return canonical;
}

} // namespace zavro
