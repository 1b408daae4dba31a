#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace zavro {

/// One player of a team's roster as the cloud keeps it.
struct EntityRosterSlot
{
    /// The id scenes and line-ups refer to the player by.
    std::string id;
    /// Empty when the server gave none.
    std::string name;
    /// The shirt number as text.
    std::optional<std::string> number;
    std::optional<std::string> position;

    bool operator==(const EntityRosterSlot &) const = default;
    std::string toString() const;

    /// One object of the server's roster: none without a text "id"; a name that is no text is
    /// empty, a number or position that is no text (a JSON number too) is none.
    static std::optional<EntityRosterSlot> fromApiMap(const nlohmann::ordered_json &map);
};

} // namespace zavro
