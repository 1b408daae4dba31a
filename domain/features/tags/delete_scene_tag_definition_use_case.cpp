/*
 * Forwards the id to the repository and returns its result unchanged; both the flagging and the
 * not-found failure come from remove.
 */
#include "domain/features/tags/delete_scene_tag_definition_use_case.h"

#include "domain/features/tags/scene_tag_definition_repository.h"

namespace zavro {

DeleteSceneTagDefinitionUseCase::DeleteSceneTagDefinitionUseCase(
    SceneTagDefinitionRepository &repository)
    : m_repository(repository)
{}

QCoro::Task<Result<void>> DeleteSceneTagDefinitionUseCase::call(std::string definitionId)
{
    co_return co_await m_repository.remove(std::move(definitionId));
}

} // namespace zavro
