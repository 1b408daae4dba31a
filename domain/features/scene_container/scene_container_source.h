#pragma once

#include "domain/models/scene_container/container_capabilities.h"
#include "domain/models/scene_container/container_header.h"
#include "domain/models/scene_container/container_scene.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <vector>

namespace zavro {

/// The data side of one kind of scene container. Keeps no state between calls: every watch
/// builds a new stream over live queries, and cancelling it cancels them. Main thread only.
///
/// A reference of a kind the source does not serve gives one empty scene list and one
/// unsupported-operation header. Lists come in the store's order; the workspace orders them.
class SceneContainerSource
{
public:
    virtual ~SceneContainerSource() = default;

    // A watch delivers its failures as values (a store that cannot be read, a document that does
    // not convert) and keeps running.

    /// The container's scenes, again whenever the underlying documents or rows change.
    virtual Stream<Result<std::vector<ContainerScene>>>
    watchScenes(const SceneContainerRef &ref) = 0;
    /// The container's header; a not-found failure while its document is missing, recovering
    /// when it is written.
    virtual Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &ref) = 0;
    /// Answered at once.
    virtual ContainerCapabilities capabilitiesFor(const SceneContainerRef &ref) = 0;
};

} // namespace zavro
