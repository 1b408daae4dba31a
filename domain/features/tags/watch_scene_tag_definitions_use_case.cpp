/*
 * Binds the repository to the scope streams, so a caller only names the team; an empty entityId
 * yields just the private definitions.
 */
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"

#include "domain/features/tags/scene_tag_definition_scope_streams.h"

namespace zavro {

WatchSceneTagDefinitionsUseCase::WatchSceneTagDefinitionsUseCase(
    SceneTagDefinitionRepository &repository)
    : m_repository(repository)
{}

Stream<std::vector<SceneTagDefinition>>
WatchSceneTagDefinitionsUseCase::call(const std::string &entityId, bool includeDeleted)
{
    return SceneTagDefinitionScopeStreams::watchForEntity(m_repository, entityId, includeDeleted);
}

} // namespace zavro
