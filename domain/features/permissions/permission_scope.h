#pragma once

#include "domain/models/scene/scene_visibility.h"

#include <optional>
#include <set>
#include <string>
#include <variant>

namespace zavro {

/// App-wide rights; the default scope of a decision.
struct AppScope
{
    bool operator==(const AppScope &) const = default;
};

/// Rights on a team.
struct EntityScope
{
    std::string entityId;
    bool operator==(const EntityScope &) const = default;
};

/// Rights on a session and on live actions.
struct SessionScope
{
    /// The session's team.
    std::string entityId;
    /// The box the action goes through, normally the connected box; none when no box is
    /// connected.
    std::optional<std::string> recorderId;
    bool operator==(const SessionScope &) const = default;
};

/// Whether a session is listed and its video may be watched.
struct SessionAccessScope
{
    std::string entityId;
    /// The session's video is released to players.
    bool released = false;
    bool operator==(const SessionAccessScope &) const = default;
};

/// Rights on one scene.
struct SceneScope
{
    std::string entityId;
    /// The scene's creator.
    std::string ownerId;
    SceneVisibility visibility = SceneVisibility::Public;
    /// The roster slots the scene is about.
    std::set<std::string> rosterSlotIds;
    bool operator==(const SceneScope &) const = default;
};

/// Rights on a box.
struct RecorderScope
{
    std::string recorderId;
    bool operator==(const RecorderScope &) const = default;
};

/// What an action concerns. Each permission expects one of these kinds.
using PermissionScope = std::variant<AppScope, EntityScope, SessionScope, SessionAccessScope,
                                     SceneScope, RecorderScope>;

/// "AppScope", "EntityScope", ... for messages.
const char *permissionScopeKindName(const PermissionScope &scope);

} // namespace zavro
