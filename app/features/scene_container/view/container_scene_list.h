#pragma once

#include "app/features/scene_container/scene_container_state.h"
#include "app/shared/views/lists/named_rows_model.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace zavro {

class ReleaseBadgeCubit;
class SceneContainerCubit;
class SceneContainerSource;
class WorkspacePageBuilder;

/// The scenes of a workspace page as its view shows them: the container's cubit (with the
/// entity's tag definitions when the container has an entity) and the release badge that
/// follows it, and what the view reads of the state: the error, the header's words in the
/// user's language, the rows of the visible scenes, the selection and the hidden scenes. Every
/// reading is empty (or false) while the state does not carry it. The page starts the cubit and
/// closes both; the builder and `source` outlive the list. Main thread only.
class ContainerSceneList
{
public:
    ContainerSceneList(const WorkspacePageBuilder &builder, SceneContainerSource &source);
    ~ContainerSceneList();

    SceneContainerCubit &cubit() const { return *m_cubit; }
    ReleaseBadgeCubit &releaseBadge() const { return *m_releaseBadge; }
    const SceneContainerState &state() const;
    const SceneContainerReady *ready() const { return std::get_if<SceneContainerReady>(&state()); }

    /// The failure's message, "Unknown error" without one.
    QString errorText() const;
    QString title() const;
    QString subtitle() const;
    bool multipleSources() const;
    bool releasedToPlayers() const;
    QString selectedSceneId() const;
    /// The key of the selected scene's controls ("none" without a selection).
    QString controlKey() const;
    /// sceneId, title, displayTitle, subtitle, startText, durationText, selected; keyed by scene.
    NamedRowsModel *scenes() const { return m_rows.get(); }
    /// The rows take the state as it is now.
    void refreshScenes();
    bool hasHiddenTags() const;
    bool hiddenScenesShown() const;

private:
    QVariantList sceneRows() const;

    const WorkspacePageBuilder &m_builder;
    std::unique_ptr<SceneContainerCubit> m_cubit;
    std::unique_ptr<ReleaseBadgeCubit> m_releaseBadge;
    std::unique_ptr<NamedRowsModel> m_rows;
};

} // namespace zavro
