#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// Whether a tag definition or category belongs to a team or to one user.
enum class TagDefinitionScope { Private, Entity };
/// How a tag definition combines in filters.
enum class FilterConditionType { And, Or };

/// "private", "entity".
const char *tagDefinitionScopeName(TagDefinitionScope scope);
/// Documents store "private" (older ones "private_"); anything else is entity.
TagDefinitionScope tagDefinitionScopeFromDocument(const std::optional<std::string> &text);
/// "and", "or"; the written words too.
const char *filterConditionTypeName(FilterConditionType type);
/// "and" gives and, anything else (capitals included) or.
FilterConditionType filterConditionTypeFromDocument(const std::optional<std::string> &text);
/// "FilterConditionType.and".
std::string filterConditionTypeText(FilterConditionType type);

/// A "scene_tag_definition" document: one tag a team or a user can set on scenes.
struct SceneTagDefinition
{
    std::string id;
    std::string label;
    std::optional<std::string> categoryId;
    FilterConditionType conditionType = FilterConditionType::Or;
    TagDefinitionScope scope = TagDefinitionScope::Entity;
    std::optional<std::string> entityId;
    std::string ownerId;
    std::int64_t sortOrder = 0;
    bool deleted = false;
    bool countsForStats = true;
    bool showsInSceneList = true;

    bool operator==(const SceneTagDefinition &) const = default;
};

/// A "tag_category" document.
struct SceneTagCategory
{
    static constexpr const char *defaultColor = "#9E9E9E";

    std::string id;
    std::string label;
    /// "#RRGGBB" as stored.
    std::string color = defaultColor;
    TagDefinitionScope scope = TagDefinitionScope::Entity;
    std::optional<std::string> entityId;
    std::string ownerId;
    std::int64_t sortOrder = 0;
    bool deleted = false;

    bool operator==(const SceneTagCategory &) const = default;
};

} // namespace zavro
