#pragma once

#include "domain/features/scene_container/scene_container_source.h"

namespace zavro {

class SavedSharedSceneDao;

/// The inbox of scenes shared with the user. Its own list is always empty; the header counts the
/// saved shared scenes.
class InboxScenesContainerSourceImpl : public SceneContainerSource
{
public:
    explicit InboxScenesContainerSourceImpl(SavedSharedSceneDao &savedScenes);

    Stream<Result<std::vector<ContainerScene>>> watchScenes(const SceneContainerRef &ref) override;
    Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &ref) override;
    ContainerCapabilities capabilitiesFor(const SceneContainerRef &ref) override;

private:
    SavedSharedSceneDao &m_savedScenes;
};

} // namespace zavro
