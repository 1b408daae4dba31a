#include "sport_engine/capabilities/default_parties.h"

#include <nlohmann/json.hpp>

namespace zavro {

using Json = nlohmann::ordered_json;

Json DefaultParties::orSpecSlots(const Json &definition, const Json &parties)
{
    if (parties.is_array() && !parties.empty())
        return parties;
    return fromSpec(definition);
}

Json DefaultParties::fromSpec(const Json &definition)
{
    Json parties = Json::array();
    const Json *level = &definition;
    // Descends by moving a pointer into `definition`, so no level is copied on the way.
    for (const char *key : {"vocabulary", "parties", "roles"}) {
        if (!level->is_object())
            return parties;
        const auto it = level->find(key);
        if (it == level->end())
            return parties;
        level = &*it;
    }
    if (!level->is_array())
        return parties;
    int number = 0;
    for (const auto &role : *level) {
        if (!role.is_string() || role.get_ref<const std::string &>().empty())
            continue;
        Json party = Json::object();
        // Appended rather than concatenated: GCC 12 warns falsely (-Wrestrict) on "p" + text.
        std::string id = "p";
        // Counted only after the filter above: roles "home", "", 3, "away" become p1 for home and
        // p2 for away, without gaps.
        id += std::to_string(++number);
        party["id"] = std::move(id);
        party["name"] = Json::object();
        party["role"] = role;
        party["entity_id"] = nullptr;
        parties.push_back(std::move(party));
    }
    return parties;
}

} // namespace zavro
