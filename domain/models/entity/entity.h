#pragma once

#include "domain/models/session/session.h"
#include "domain/models/tag/tag.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct EntityVisibilityRecord;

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
    std::string toString() const;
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
    // Carried with their producers' values, which are all empty.
    std::vector<EventConfig> eventConfigs;
    std::vector<TagCategory> predefinedTagCategories;
    std::vector<Tag> predefinedTags;

    bool operator==(const Entity &) const = default;
    /// "Entity(id: …, organization: …, …)" over every field, for logs.
    std::string toString() const;
    /// The keys of `sceneContainerTypeConfigs` in the order a team lists its kinds: matches,
    /// trainings and analyses first, any other kind after them by key.
    std::vector<std::string> sceneContainerTypeKeys() const;

    /// The placeholder of a team this device shows but knows no document of yet: the record's id
    /// and cached name, everything else empty.
    static Entity stubFromVisibility(const EntityVisibilityRecord &record);
    /// A team announced by a connected box: German labels, 15 min before and 2 h after a start.
    static Entity boxTeam(std::string id, std::string name);
};

/// The session kinds of a team known from its document (English labels).
std::map<std::string, EntitySceneContainerConfig> documentSceneContainerConfigs();
/// The session kinds of a team a box announces (German labels).
std::map<std::string, EntitySceneContainerConfig> boxSceneContainerConfigs();

} // namespace zavro
