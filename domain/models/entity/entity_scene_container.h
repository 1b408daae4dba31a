#pragma once

#include "domain/models/session/media.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// One entry of an entity's list of scene containers (a session card): the session's id, its
/// shown name and its type key ("game", "training", "analysis"), which also keys the entity's
/// container configurations.
struct EntitySceneContainer
{
    std::string uuid;
    std::string name;
    std::string type;
    std::optional<std::chrono::system_clock::time_point> startTime;
    bool isArchived = false;
    bool hasMedia = false;
    /// The recorded spans of the session's videos; a change means its videos may have changed.
    std::vector<MediaInterval> videoIntervals;

    bool operator==(const EntitySceneContainer &) const = default;
};

} // namespace zavro
