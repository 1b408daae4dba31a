#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/models/entity/entity.h"

#include <vector>

namespace zavro {

/// The visible teams as a shared value stream: a new listener first gets the latest list.
class WatchEntitiesUseCase
{
public:
    virtual ~WatchEntitiesUseCase() = default;
    virtual Stream<Result<std::vector<Entity>>> call() = 0;
};

} // namespace zavro
