#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/entities/entity_with_origin.h"

#include <vector>

namespace zavro {

/// The visible entities, in the order of the entity list, each with its origin: replayed, and
/// seeded with an empty success before the inputs have answered.
class WatchEntitiesWithOriginUseCase
{
public:
    virtual ~WatchEntitiesWithOriginUseCase() = default;
    virtual Stream<Result<std::vector<EntityWithOrigin>>> call() = 0;
};

} // namespace zavro
