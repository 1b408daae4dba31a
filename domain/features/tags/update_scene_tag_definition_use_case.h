#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

class SceneTagDefinitionRepository;

/// What to change of a definition; an absent value keeps the old one.
struct UpdateSceneTagDefinitionRequest
{
    SceneTagDefinition definition;
    std::optional<std::string> label;
    std::optional<std::string> categoryId;
    /// Takes the definition out of its category; wins over `categoryId`.
    bool clearCategoryId = false;
    std::optional<bool> countsForStats;
    std::optional<bool> showsInSceneList;
};

class UpdateSceneTagDefinitionUseCase
{
public:
    explicit UpdateSceneTagDefinitionUseCase(SceneTagDefinitionRepository &repository);

    QCoro::Task<Result<void>> call(UpdateSceneTagDefinitionRequest request);
    /// The definition as the request leaves it.
    static SceneTagDefinition updated(const UpdateSceneTagDefinitionRequest &request);

private:
    SceneTagDefinitionRepository &m_repository;
};

} // namespace zavro
