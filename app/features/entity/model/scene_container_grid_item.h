#pragma once

#include "domain/models/collection/collection.h"
#include "domain/models/entity/entity.h"
#include "domain/models/entity/entity_scene_container.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

/// The card that creates a session; it leads the sessions of every team page.
struct AddSessionContainer
{
    bool operator==(const AddSessionContainer &) const = default;
};

/// The shared-with-me card of the inbox page, with the number of shared items.
struct InboxScenesContainer
{
    std::int64_t itemCount = 0;
    bool operator==(const InboxScenesContainer &) const = default;
};

/// One session's card, with the team's configuration of its type (none when the team has none).
struct SessionContainer
{
    EntitySession session;
    std::optional<EntitySceneContainerConfig> config;
    bool operator==(const SessionContainer &) const = default;
};

/// The card of the scenes the user appears in.
struct MyScenesContainer
{
    bool operator==(const MyScenesContainer &) const = default;
};

/// One collection's card.
struct CollectionContainer
{
    Collection collection;
    bool operator==(const CollectionContainer &) const = default;
};

/// One tile of a team page's grid.
using SceneContainerGridItem =
    std::variant<AddSessionContainer, InboxScenesContainer, SessionContainer, MyScenesContainer,
                 CollectionContainer>;

/// "AddSceneContainer", "InboxScenesContainer", the session's uuid, "MyScenesContainer" or the
/// collection's id: what the grid keys the tile by.
inline std::string gridItemId(const SceneContainerGridItem &item)
{
    struct Visitor
    {
        std::string operator()(const AddSessionContainer &) const { return "AddSceneContainer"; }
        std::string operator()(const InboxScenesContainer &) const
        {
            return "InboxScenesContainer";
        }
        std::string operator()(const SessionContainer &s) const { return s.session.uuid; }
        std::string operator()(const MyScenesContainer &) const { return "MyScenesContainer"; }
        std::string operator()(const CollectionContainer &c) const { return c.collection.id; }
    };
    return std::visit(Visitor{}, item);
}

} // namespace zavro
