/*
 * Builds a new scene tag definition from a request and hands it to the repository, whose result is
 * returned unchanged. The owner is resolved first, and a failure there ends the call before an id
 * is made or anything is saved.
 */
#include "domain/features/tags/create_scene_tag_definition_use_case.h"

#include "domain/features/account/auth_state_repository.h"
#include "domain/features/tags/scene_tag_definition_repository.h"
#include "domain/features/tags/tag_owner.h"
#include "domain/ids/document_id_generator.h"

namespace zavro {

CreateSceneTagDefinitionUseCase::CreateSceneTagDefinitionUseCase(
    SceneTagDefinitionRepository &repository, const AuthStateRepository &auth)
    : m_repository(repository), m_auth(auth)
{}

// The request is taken by value, so the coroutine owns it across suspension. The repository and
// auth state are held by reference and must outlive the use case and its running calls.
QCoro::Task<Result<void>>
CreateSceneTagDefinitionUseCase::call(CreateSceneTagDefinitionRequest request)
{
    auto owner = ownerOfNewTag(m_auth, request.scope, request.entityId);
    if (!owner)
        co_return owner.failure();
    SceneTagDefinition definition;
    definition.id = newUuidV4();
    definition.label = std::move(request.label);
    definition.categoryId = std::move(request.categoryId);
    definition.conditionType = FilterConditionType::Or;
    definition.scope = request.scope;
    // Entity and owner come from the resolved owner, not straight from the request.
    definition.entityId = std::move(owner.value().entityId);
    definition.ownerId = std::move(owner.value().ownerId);
    definition.sortOrder = request.sortOrder;
    definition.deleted = false;
    definition.countsForStats = request.countsForStats;
    definition.showsInSceneList = request.showsInSceneList;
    co_return co_await m_repository.save(std::move(definition));
}

} // namespace zavro
