#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/models/entity/entity_scene_container.h"

#include <string>
#include <vector>

namespace zavro {

/// The live list of an entity's scene containers the user may see, in the order the source
/// delivers them. The listeners of one returned stream share its sources, and a late listener
/// first gets the latest list; each call builds a new stream. Main thread only.
class WatchEntitySceneContainersUseCase
{
public:
    virtual ~WatchEntitySceneContainersUseCase() = default;
    virtual Stream<Result<std::vector<EntitySceneContainer>>> call(std::string entityId) = 0;
};

} // namespace zavro
