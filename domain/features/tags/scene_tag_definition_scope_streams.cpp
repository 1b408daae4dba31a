/*
 * Merges a team's definitions and the user's private ones into one live list, or passes the
 * private stream through when no team is given.
 */
#include "domain/features/tags/scene_tag_definition_scope_streams.h"

#include "domain/features/tags/scene_tag_definition_repository.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

Stream<std::vector<SceneTagDefinition>>
SceneTagDefinitionScopeStreams::watchForEntity(SceneTagDefinitionRepository &repository,
                                               const std::string &entityId, bool includeDeleted)
{
    if (entityId.empty())
        return repository.watchPrivate(includeDeleted);
    return combineLatest(repository.watchByEntity(entityId, includeDeleted),
                         repository.watchPrivate(includeDeleted),
                         [](const std::vector<SceneTagDefinition> &team,
                            const std::vector<SceneTagDefinition> &own) {
                             // Appended without sorting again: team sort orders 1 and 5 with a
                             // private 2 come out as 1, 5, 2.
                             auto all = team;
                             all.insert(all.end(), own.begin(), own.end());
                             return all;
                         });
}

} // namespace zavro
