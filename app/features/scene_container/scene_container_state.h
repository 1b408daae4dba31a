#pragma once

#include "domain/models/scene_container/container_capabilities.h"
#include "domain/models/scene_container/container_header.h"
#include "domain/models/scene_container/container_scene.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include "core/result/failure.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zavro {

struct SceneContainerLoading
{
    bool operator==(const SceneContainerLoading &) const = default;
};

/// The scenes could not be loaded.
struct SceneContainerError
{
    Failure failure;
    bool operator==(const SceneContainerError &other) const
    {
        return failure.isSameAs(other.failure);
    }
};

/// The container's scenes, the list the scene menu shows, what the workspace may do, and the
/// selected scene.
struct SceneContainerReady
{
    explicit SceneContainerReady(SceneContainerRef ref) : ref(std::move(ref)) {}

    SceneContainerRef ref;
    /// In the source's order.
    std::vector<ContainerScene> scenes;
    /// `scenes` without those whose tags are all hidden (unless the user shows them).
    std::vector<ContainerScene> visibleScenes;
    ContainerCapabilities capabilities;
    std::optional<ContainerHeader> header;
    std::optional<std::string> selectedSceneId;
    bool hasHiddenTags = false;
    bool hiddenScenesShown = false;
    bool favoritesFilterActive = false;
    bool sessionActionToggleActive = false;

    /// From `scenes`; none when the id is absent or no longer listed.
    const ContainerScene *selectedScene() const;
    bool operator==(const SceneContainerReady &) const = default;
};

using SceneContainerState =
    std::variant<SceneContainerLoading, SceneContainerError, SceneContainerReady>;

} // namespace zavro
