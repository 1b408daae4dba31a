#pragma once

#include "app/features/entity/model/scene_container_grid_item.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// One session type the team offers as a filter.
struct TypeFilter
{
    std::string displayName;
    bool isActive = false;
    bool operator==(const TypeFilter &) const = default;
};

/// The type filters by type key, in the order of the team's type configurations.
using TypeFilters = std::vector<std::pair<std::string, TypeFilter>>;

enum class SceneContainerGroupKind { Sessions, Collections, Inbox };

/// One section of the grid.
struct SceneContainerGroup
{
    SceneContainerGroupKind kind = SceneContainerGroupKind::Sessions;
    std::vector<SceneContainerGridItem> items;
    bool operator==(const SceneContainerGroup &) const = default;
};

/// A field of a copy: not given keeps the old value, given (possibly as none) replaces it.
template <typename T> using Replacement = std::optional<T>;

struct EntityPageStateCopy;

/// The team page's view state: every tile unfiltered, the filters, the search and the open
/// live-download question. The rules below turn it into what the grid shows; each takes "now"
/// once, so that one sort sees one time.
struct EntityPageState
{
    bool isLoading = false;
    TypeFilters typeFilter;
    std::vector<SceneContainerGridItem> sceneContainers;
    std::map<std::string, EntitySceneContainerConfig> sceneContainerTypeConfigs;
    bool showIrrelevant = false;
    std::optional<std::string> sportSlug;
    /// None means no search; an empty text matches everything.
    std::optional<std::string> query;
    std::optional<std::string> sessionPendingDownloadDecision;
    std::optional<std::string> pendingSessionName;
    std::int64_t autoDownloadBudgetBlockedCount = 0;

    bool operator==(const EntityPageState &) const = default;

    static EntityPageState initial() { return {}; }

    /// At least one type filter is selected.
    bool typeFilterActive() const;
    /// The selected type filters, plus one while sessions without content are shown.
    int activeFilterCount() const;
    bool hasActiveFilters() const { return activeFilterCount() > 0; }

    /// The tiles that pass the filters, in grid order: the add card, the shared-with-me card,
    /// the live sessions, the other sessions newest first, then the rest in their order.
    std::vector<SceneContainerGridItem>
    filteredSceneContainers(std::chrono::system_clock::time_point now) const;
    /// The filtered tiles as sessions (with the add card), collections (my scenes first) and
    /// inbox, leaving out empty groups. Filters and sorts once.
    std::vector<SceneContainerGroup>
    groupedSceneContainers(std::chrono::system_clock::time_point now) const;

    EntityPageState copyWith(EntityPageStateCopy copy) const;
};

/// What `EntityPageState::copyWith` replaces; every field left empty keeps its value.
struct EntityPageStateCopy
{
    std::optional<bool> isLoading;
    std::optional<TypeFilters> typeFilter;
    std::optional<std::vector<SceneContainerGridItem>> sceneContainers;
    std::optional<std::map<std::string, EntitySceneContainerConfig>> sceneContainerTypeConfigs;
    std::optional<bool> showIrrelevant;
    Replacement<std::optional<std::string>> sportSlug;
    Replacement<std::optional<std::string>> query;
    Replacement<std::optional<std::string>> sessionPendingDownloadDecision;
    Replacement<std::optional<std::string>> pendingSessionName;
    std::optional<std::int64_t> autoDownloadBudgetBlockedCount;
};

/// A replacement that clears an optional field.
inline Replacement<std::optional<std::string>> cleared()
{
    return Replacement<std::optional<std::string>>(std::in_place, std::nullopt);
}

} // namespace zavro
