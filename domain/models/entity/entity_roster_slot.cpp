/*
 * Reads a roster player from a JSON object and writes one as log text; only a missing id rejects
 * the player, the other members fall back to empty or none.
 */
#include "domain/models/entity/entity_roster_slot.h"

#include "core/json/json_members.h"

#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {} // namespace

std::string EntityRosterSlot::toString() const
{
    return ValueText("EntityRosterSlot")
        .field("id", id)
        .field("name", name)
        .field("number", valueText(number))
        .field("position", valueText(position))
        .str();
}

std::optional<EntityRosterSlot> EntityRosterSlot::fromApiMap(const nlohmann::ordered_json &map)
{
    // An array, a null or a plain value ends here, before any member is looked up.
    if (!map.is_object())
        return std::nullopt;
    auto id = jsonText(map, "id");
    if (!id)
        return std::nullopt;
    return EntityRosterSlot{std::move(*id), jsonText(map, "name").value_or(std::string{}),
                            jsonText(map, "number"), jsonText(map, "position")};
}

} // namespace zavro
