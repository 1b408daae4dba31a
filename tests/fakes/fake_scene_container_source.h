/*
 * Both watches ignore the container they are asked for and hand out the stream of one shared
 * controller, so a result added to `scenes` or `headers` reaches the listeners of whichever
 * container.
 */
#pragma once

#include "domain/features/scene_container/scene_container_source.h"

namespace zavro {

/// A container source whose three answers the test sends by hand.
class FakeSceneContainerSource : public SceneContainerSource
{
public:
    Stream<Result<std::vector<ContainerScene>>> watchScenes(const SceneContainerRef &) override
    {
        ++sceneWatches;
        return scenes.stream();
    }
    Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &) override
    {
        return headers.stream();
    }
    ContainerCapabilities capabilitiesFor(const SceneContainerRef &) override
    {
        return capabilities;
    }

    StreamController<Result<std::vector<ContainerScene>>> scenes;
    StreamController<Result<ContainerHeader>> headers;
    ContainerCapabilities capabilities;
    // Counts calls to `watchScenes`, not listeners; header watches leave it alone.
    int sceneWatches = 0;
};

} // namespace zavro
