#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/stream/stream.h"

#include <string>
#include <vector>

namespace zavro {

class SceneTagDefinitionRepository;

/// The tag definitions visible in one team.
struct SceneTagDefinitionScopeStreams
{
    /// For the empty entity id the private definitions alone; else, once both have delivered, the
    /// team's definitions followed by the private ones, again whenever either changes.
    static Stream<std::vector<SceneTagDefinition>>
    watchForEntity(SceneTagDefinitionRepository &repository, const std::string &entityId,
                   bool includeDeleted = false);
};

} // namespace zavro
