#pragma once

#include "domain/models/scene_container/container_scene.h"
#include "domain/models/tag/scene_tag_definition.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// One row of the statistics menu: how many scenes carry a tag.
struct TagStatEntry
{
    std::string tagId;
    std::string label;
    /// At least 1: a tag that no scene carries has no row.
    std::int64_t count = 0;
    std::optional<std::string> categoryId;

    bool operator==(const TagStatEntry &) const = default;
    std::string toString() const;
};

struct SessionTagStats
{
    /// By count descending, then label by UTF-16 code units.
    std::vector<TagStatEntry> entries;
    /// Live definitions that do not count for statistics, carried by scenes or not.
    std::int64_t excludedTagCount = 0;

    bool operator==(const SessionTagStats &) const = default;
    std::string toString() const;
};

/// Counts, per tag whose live definition counts for statistics, the undeleted scenes that carry
/// it. Tags without such a definition (undefined, deleted, not counting) are ignored. Pure.
SessionTagStats computeSessionTagStats(const std::vector<SceneTagDefinition> &definitions,
                                       const std::vector<ContainerScene> &scenes);

} // namespace zavro
