#pragma once

#include "domain/models/scene/scene_visibility.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// A "scene" document as the session model reads it. Built by `CrdtMaterializer::materializeScene`.
struct SceneV2
{
    std::string id;
    /// Empty when the document names no entity.
    std::string entityId;
    std::string ownerId;
    SceneVisibility visibility = SceneVisibility::Public;
    std::optional<std::string> title;
    /// Field "timestamp", else the document's creation time.
    std::chrono::system_clock::time_point timestamp;
    std::optional<std::chrono::milliseconds> duration;
    /// Present elements of the set "tags", in the set's order.
    std::vector<std::string> tagIds;
    std::vector<std::string> rosterSlotIds;
    bool favorite = false;
    bool deleted = false;
};

} // namespace zavro
