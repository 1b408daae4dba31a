#pragma once

#include "domain/models/scene/scene_visibility.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace zavro {

/// One video of a session of this system; `videoId` is empty when the session has no playable
/// video.
struct InSessionVideoSource
{
    std::string sessionId;
    std::string videoId;
    bool operator==(const InSessionVideoSource &) const = default;
};

/// An HLS playlist outside this system's sessions (the videos of an imported session).
struct ExternalHlsVideoSource
{
    std::string hlsUrl;
    bool operator==(const ExternalHlsVideoSource &) const = default;
};

/// The video a container scene plays from; "kind" tells the two apart in JSON.
using ContainerSceneVideoSource = std::variant<InSessionVideoSource, ExternalHlsVideoSource>;

nlohmann::ordered_json containerSceneVideoSourceToJson(const ContainerSceneVideoSource &source);
/// "in_session" or "external_hls"; any other kind is a decoding failure naming the value.
Result<ContainerSceneVideoSource>
containerSceneVideoSourceFromJson(const nlohmann::ordered_json &json);
std::string containerSceneVideoSourceText(const ContainerSceneVideoSource &source);

/// One scene row of any scene container. Equality compares every field, sets regardless of order.
struct ContainerScene
{
    std::string id;
    /// Empty when the scene has none.
    std::string title;
    ContainerSceneVideoSource videoSource;
    /// The scene's start as a position in its video.
    double startSeconds = 0.0;
    double durationSeconds = 0.0;
    std::chrono::system_clock::time_point createdAt;
    std::chrono::system_clock::time_point updatedAt;
    /// Ids of the tag definitions.
    std::set<std::string> tags;
    std::set<std::string> rosterSlotIds;
    SceneVisibility visibility = SceneVisibility::Public;
    bool isDeleted = false;
    std::optional<std::string> thumbnailUrl;
    std::optional<std::string> notes;
    std::optional<std::int64_t> rating;
    std::optional<std::string> creatorName;

    bool operator==(const ContainerScene &) const = default;
    std::string toString() const;
};

} // namespace zavro
