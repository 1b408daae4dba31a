#include "domain/models/entity/entity_roster_slot.h"

#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

std::optional<std::string> textAt(const nlohmann::ordered_json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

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
    if (!map.is_object())
        return std::nullopt;
    auto id = textAt(map, "id");
    if (!id)
        return std::nullopt;
    return EntityRosterSlot{std::move(*id), textAt(map, "name").value_or(std::string{}),
                            textAt(map, "number"), textAt(map, "position")};
}

} // namespace zavro
