#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zavro {

/// How one kind of session ("game", "training", "analysis") is labelled and coloured for a team.
struct EntitySceneContainerConfig
{
    /// ARGB.
    std::uint32_t color = 0xff000000u;
    std::map<std::string, std::string> defaultImages;
    /// Offered as a type filter on the team's page.
    bool canFilter = false;
    std::string displayName;
    bool operator==(const EntitySceneContainerConfig &) const = default;
};

/// A team or club the user can see. Every producer leaves `organization` empty.
struct Entity
{
    std::string id;
    std::string organization;
    std::string name;
    /// By session type key.
    std::map<std::string, EntitySceneContainerConfig> sceneContainerTypeConfigs;
    std::chrono::seconds timeBeforeSessionStart{0};
    std::chrono::seconds timeAfterSessionStart{0};
    /// None while unknown.
    std::optional<std::string> sportSlug;
    bool operator==(const Entity &) const = default;
};

} // namespace zavro
