/*
 * Looks up a reducer's arguments in JSON, trying the call's own arguments before the action that
 * caused it. A missing argument comes back as JSON null instead of an error, so callers must test
 * for it; only a malformed party list throws.
 */
#include "sport_engine/capabilities/capability_args.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// The pointer leads into the given map, so it is valid only while that map lives unchanged.
const Json *member(const Json &map, const std::string &key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

} // namespace

Json resolveArg(const Json &action, const Json &args, const std::string &key)
{
    // An explicit null counts as absent and lets the metadata supply the value.
    if (const auto *value = member(args, key); value && !value->is_null())
        return *value;
    const auto *metadata = member(action, "metadata");
    if (!metadata || !metadata->is_object())
        return nullptr;
    const auto *value = member(*metadata, key);
    return value ? *value : Json();
}

Json resolvePartyId(const Json &action, const Json &args)
{
    // A value that is not text is passed over: a party_id of 7 here falls through to the metadata
    // and then to the action's entityId.
    if (const auto *value = member(args, "party_id"); value && value->is_string())
        return *value;
    if (const auto *metadata = member(action, "metadata"); metadata && metadata->is_object()) {
        if (const auto *value = member(*metadata, "party_id"); value && value->is_string())
            return *value;
    }
    if (const auto *value = member(action, "entityId"); value && value->is_string())
        return *value;
    return nullptr;
}

std::vector<std::string> partyIds(const Json &parties)
{
    std::vector<std::string> ids;
    // No array means no parties, but a single bad entry rejects the whole list, naming its
    // position from 0.
    if (!parties.is_array())
        return ids;
    for (std::size_t i = 0; i < parties.size(); ++i) {
        const auto *id = member(parties[i], "id");
        if (!id || !id->is_string())
            throw std::invalid_argument("Party " + std::to_string(i) + " has no text `id`");
        ids.push_back(id->get<std::string>());
    }
    return ids;
}

} // namespace zavro
