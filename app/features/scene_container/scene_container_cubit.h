#pragma once

#include "app/features/scene_container/scene_container_state.h"

#include "domain/features/scene_container/scene_container_source.h"
#include "domain/models/tag/scene_tag_definition.h"

#include "core/state/cubit.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// The state behind every workspace page: the container's scenes, header and tag definitions in
/// one state, the list the scene menu shows and the selected scene. Owned by the page, which calls
/// start() once and close() when it goes. Main thread only.
class SceneContainerCubit : public Cubit<SceneContainerState>
{
    Q_OBJECT
public:
    /// Nothing is watched until start(). Without a tag-definition stream no scene is hidden.
    SceneContainerCubit(SceneContainerRef ref, SceneContainerSource &source,
                        std::optional<Stream<std::vector<SceneTagDefinition>>> tagDefinitions,
                        QObject *parent = nullptr);

    /// Subscribes once; later calls do nothing.
    void start();
    /// Selects a scene of the current list (hidden ones included) and pins the selection, so it
    /// survives the scene being hidden by its tags.
    void selectScene(const std::string &sceneId);
    /// Shows or hides the scenes whose tags are all hidden; the selection stays.
    void toggleHiddenScenes();

private:
    void onScenes(std::vector<ContainerScene> scenes);
    void reconcileSelection();
    std::vector<ContainerScene> visibleScenesOf(const std::vector<ContainerScene> &scenes,
                                                const ContainerCapabilities &capabilities) const;
    bool hiddenByTags(const ContainerScene &scene) const;
    void emitReady();

    SceneContainerRef m_ref;
    SceneContainerSource &m_source;
    std::optional<Stream<std::vector<SceneTagDefinition>>> m_tagDefinitions;
    std::optional<std::vector<ContainerScene>> m_scenes;
    std::optional<ContainerHeader> m_header;
    std::optional<std::string> m_selectedSceneId;
    bool m_selectionPinned = false;
    std::set<std::string> m_hiddenTagIds;
    bool m_hiddenScenesShown = false;
    bool m_started = false;
};

} // namespace zavro
