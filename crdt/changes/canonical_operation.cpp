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
    std::vector<const std::pair<const std::string, nlohmann::ordered_json> *> members;
    const auto &source = object.get_ref<const nlohmann::ordered_json::object_t &>();
    members.reserve(source.size());
    for (const auto &member : source)
        members.push_back(&member);
    std::sort(members.begin(), members.end(),
              [](const auto *a, const auto *b) { return lessUtf16(a->first, b->first); });
    auto sorted = emptyObject();
    for (const auto *member : members)
        appendMember(sorted, member->first, normalizeValue(member->second));
    return sorted;
}

nlohmann::ordered_json normalizeValue(const nlohmann::ordered_json &value)
{
    if (value.is_object())
        return normalizeMap(value);
    if (value.is_array()) {
        auto list = nlohmann::ordered_json::array();
        for (const auto &element : value)
            list.push_back(normalizeValue(element));
        return list;
    }
    return value;
}

} // namespace

Result<nlohmann::ordered_json>
CanonicalOperation::normalize(const nlohmann::ordered_json &operation, std::string_view envelopeHlc)
{
    if (!operation.is_object())
        return Failure::decoding("operation is not an object");
    if (jsonDepth(operation, maxJsonDepth) > maxJsonDepth)
        return Failure::decoding("operation nests too deeply");
    for (const char *key : {"hlc", "tombstone_hlc"}) {
        const auto it = operation.find(key);
        if (it != operation.end() &&
            !(it->is_string() && it->get_ref<const std::string &>() == envelopeHlc))
            return Failure::decoding("The operation HLC does not match the envelope HLC.");
    }
    auto canonical = normalizeMap(operation);
    canonical.erase("hlc");
    canonical.erase("tombstone_hlc");
    return canonical;
}

} // namespace zavro
