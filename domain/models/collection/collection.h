#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

enum class CollectionType { Static, Dynamic };
enum class CollectionVisibility { TrainerOnly, Players };

/// What a dynamic collection gathers.
struct FilterCriteria
{
    std::optional<std::vector<std::string>> tags;
    std::optional<std::vector<std::string>> rosterSlotIds;
    std::optional<std::vector<std::string>> sessionIds;
    std::optional<std::string> entityId;
    std::optional<std::chrono::system_clock::time_point> dateFrom;
    std::optional<std::chrono::system_clock::time_point> dateTo;

    bool operator==(const FilterCriteria &) const = default;
};

/// A "collection" document: a named set of scenes of an entity.
struct Collection
{
    std::string id;
    /// Empty when the document names no entity.
    std::string entityId;
    std::string title;
    CollectionType type = CollectionType::Static;
    /// None when the document has no scene-id set at all.
    std::optional<std::vector<std::string>> sceneIds;
    CollectionVisibility visibility = CollectionVisibility::TrainerOnly;
    std::optional<FilterCriteria> filterCriteria;
    bool deleted = false;
    std::optional<std::string> ownerId;

    bool operator==(const Collection &) const = default;
};

} // namespace zavro
