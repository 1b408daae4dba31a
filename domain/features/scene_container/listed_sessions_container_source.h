#pragma once

#include "domain/features/scene_container/scene_container_source.h"

#include <memory>

namespace zavro {

class WatchListedSessionsUseCase;

/// A team's scene container that shows only the scenes of sessions the team list shows the user:
/// the games against an opponent open from a link alone, so without this a player-only member
/// would see the scenes of games not released to players. Headers and capabilities are the inner
/// source's. Main thread only.
class ListedSessionsContainerSource final : public SceneContainerSource
{
public:
    ListedSessionsContainerSource(std::shared_ptr<SceneContainerSource> inner,
                                  std::shared_ptr<WatchListedSessionsUseCase> listed);

    /// Of an opponent reference, the scenes whose session the team lists; a failure of either
    /// side passes on. Any other reference: the inner source's answer as it is.
    Stream<Result<std::vector<ContainerScene>>> watchScenes(const SceneContainerRef &ref) override;
    Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &ref) override;
    ContainerCapabilities capabilitiesFor(const SceneContainerRef &ref) override;

private:
    std::shared_ptr<SceneContainerSource> m_inner;
    std::shared_ptr<WatchListedSessionsUseCase> m_listed;
};

} // namespace zavro
