#pragma once

#include "domain/models/collection/collection.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

/// Releases a collection to the players or takes it back; implemented by the entity hub. An
/// unknown collection is a not-found failure, releasing a dynamic collection to players an
/// unsupported operation. Main thread only.
class SetCollectionVisibilityUseCase
{
public:
    virtual ~SetCollectionVisibilityUseCase() = default;
    virtual QCoro::Task<Result<void>> call(std::string collectionId,
                                           CollectionVisibility visibility) = 0;
};

} // namespace zavro
