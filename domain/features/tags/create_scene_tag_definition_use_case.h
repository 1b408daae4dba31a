#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

class AuthStateRepository;
class SceneTagDefinitionRepository;

struct CreateSceneTagDefinitionRequest
{
    std::string label;
    std::optional<std::string> categoryId;
    TagDefinitionScope scope = TagDefinitionScope::Entity;
    /// The team of an entity-scoped definition; not used for a private one.
    std::string entityId;
    std::int64_t sortOrder = 0;
    bool countsForStats = true;
    bool showsInSceneList = true;
};

/// Creates a tag definition under a new random UUID. A private one belongs to the signed-in user
/// and has no team; without a signed-in user it is refused (unauthorized), since nobody could
/// list it.
class CreateSceneTagDefinitionUseCase
{
public:
    CreateSceneTagDefinitionUseCase(SceneTagDefinitionRepository &repository,
                                    const AuthStateRepository &auth);

    QCoro::Task<Result<void>> call(CreateSceneTagDefinitionRequest request);

private:
    SceneTagDefinitionRepository &m_repository;
    const AuthStateRepository &m_auth;
};

} // namespace zavro
