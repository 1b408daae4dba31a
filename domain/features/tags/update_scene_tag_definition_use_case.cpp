/*
 * Lays the values present in a request over the definition it carries and saves the whole result;
 * updated does the merging without touching the repository.
 */
#include "domain/features/tags/update_scene_tag_definition_use_case.h"

#include "domain/features/tags/scene_tag_definition_repository.h"

namespace zavro {

UpdateSceneTagDefinitionUseCase::UpdateSceneTagDefinitionUseCase(
    SceneTagDefinitionRepository &repository)
    : m_repository(repository)
{}

SceneTagDefinition
UpdateSceneTagDefinitionUseCase::updated(const UpdateSceneTagDefinitionRequest &request)
{
    SceneTagDefinition definition = request.definition;
    if (request.label)
        definition.label = *request.label;
    // Clearing is checked first, so a request with both the flag and a categoryId ends without a
    // category. With neither, the old category stays.
    if (request.clearCategoryId)
        definition.categoryId.reset();
    else if (request.categoryId)
        definition.categoryId = request.categoryId;
    if (request.countsForStats)
        definition.countsForStats = *request.countsForStats;
    if (request.showsInSceneList)
        definition.showsInSceneList = *request.showsInSceneList;
    return definition;
}

QCoro::Task<Result<void>>
UpdateSceneTagDefinitionUseCase::call(UpdateSceneTagDefinitionRequest request)
{
    co_return co_await m_repository.save(updated(request));
}

} // namespace zavro
