#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/stream/stream.h"

#include <string>
#include <vector>

namespace zavro {

class TagCategoryRepository;

/// The tag categories visible in one team.
struct TagCategoryScopeStreams
{
    /// For the empty entity id the private categories alone; else, once both have delivered, the
    /// team's categories followed by the private ones, again whenever either changes.
    static Stream<std::vector<SceneTagCategory>> watchForEntity(TagCategoryRepository &repository,
                                                                const std::string &entityId);
};

} // namespace zavro
