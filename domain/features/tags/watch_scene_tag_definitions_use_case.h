#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/stream/stream.h"

#include <string>
#include <vector>

namespace zavro {

class SceneTagDefinitionRepository;

/// The definitions visible in a team: the team's, then the user's private ones.
class WatchSceneTagDefinitionsUseCase
{
public:
    explicit WatchSceneTagDefinitionsUseCase(SceneTagDefinitionRepository &repository);

    Stream<std::vector<SceneTagDefinition>> call(const std::string &entityId,
                                                 bool includeDeleted = false);

private:
    SceneTagDefinitionRepository &m_repository;
};

} // namespace zavro
