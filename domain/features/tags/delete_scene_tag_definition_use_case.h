#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class SceneTagDefinitionRepository;

/// Flags a definition deleted; a not-found failure when it does not exist.
class DeleteSceneTagDefinitionUseCase
{
public:
    explicit DeleteSceneTagDefinitionUseCase(SceneTagDefinitionRepository &repository);

    QCoro::Task<Result<void>> call(std::string definitionId);

private:
    SceneTagDefinitionRepository &m_repository;
};

} // namespace zavro
