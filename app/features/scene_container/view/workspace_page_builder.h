#pragma once

#include "app/features/scene_container/view/scene_container_page_services.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include <functional>
#include <memory>
#include <string>

namespace zavro {

class FeatureGate;
class LiveTaggingPageController;
class MatchSetupLauncher;
class RecordingControlsModel;
class SessionEventModificationBloc;
class SessionPageBloc;
class SideBarMenuController;
class SportEngineCubit;
class TacticsBoardCubit;
class TaskSet;
class ViewController;
class ZavroVideoPlayerControllerImpl;
struct ContainerCapabilities;
struct MatchSetupSchema;
struct WorkspaceSessionGroup;

/// What a session group is made around: the page's player, viewport and side menus, the scene
/// edits and sport engine view the page may have, and who hears of the session page first.
struct WorkspaceSessionGroupInputs
{
    ZavroVideoPlayerControllerImpl *player = nullptr;
    ViewController *viewport = nullptr;
    SideBarMenuController *menu = nullptr;
    /// None: the group has no scene creation flow and no seek bar buttons.
    SessionEventModificationBloc *edits = nullptr;
    SportEngineCubit *sportEngine = nullptr;
    /// Told of each state of the session page before the group's own parts are; `context` ends
    /// the connection.
    QObject *context = nullptr;
    std::function<void()> pageStateChanged;
    /// Opens the session's start recording dialog; none: the no-source screen offers none.
    std::function<void()> openRecordingDialog;
};

/// A session's tactics boards: the board and the feature that switches it, both or neither.
struct WorkspaceTactics
{
    std::unique_ptr<TacticsBoardCubit> board;
    std::unique_ptr<FeatureGate> gate;
};

/// Builds, for the workspace page of one container, the containers of other features the page
/// owns: the session page with its player cubits, bridges, collections and menus, the scene
/// edits, live tagging, the match set-up, the tactics boards, the sport engine view and the
/// recording row. Each `make` returns a new object that the caller owns and closes, or none
/// when the container is no session or a service it needs is missing (a test's services); the
/// builder keeps nothing of what it made, and what it made may outlive it. Main thread only.
class WorkspacePageBuilder
{
public:
    WorkspacePageBuilder(SceneContainerRef ref, SceneContainerPageServices services);

    const SceneContainerRef &ref() const { return m_ref; }
    /// The services the page reads besides what the builder makes from them.
    const SceneContainerPageServices &services() const { return m_services; }

    /// The session's sport engine view.
    std::unique_ptr<SportEngineCubit> makeSportEngine() const;
    /// The tactics boards; a failed write says so in a snack bar.
    WorkspaceTactics makeTactics() const;
    /// The scene edits of a session whose capabilities allow creating or editing scenes.
    std::unique_ptr<SessionEventModificationBloc>
    makeSceneEditing(const ContainerCapabilities &capabilities) const;
    /// The session group of a session that tags live or shows recording controls, when the
    /// session page's services are registered and `inputs` has a player.
    std::unique_ptr<WorkspaceSessionGroup>
    makeSessionGroup(const ContainerCapabilities &capabilities,
                     WorkspaceSessionGroupInputs inputs) const;
    /// The start recording row of a session that shows recording controls, when there is a
    /// box. Its dialog opens other locations through `go` and starts its storage refresh in
    /// `tasks`, which outlive the row.
    std::unique_ptr<RecordingControlsModel>
    makeRecordingControls(const ContainerCapabilities &capabilities,
                          std::function<void(const std::string &location)> go,
                          TaskSet &tasks) const;
    /// Live tagging of the session `page` with its right to tag now.
    std::unique_ptr<LiveTaggingPageController> makeLiveTagging(SessionPageBloc &page,
                                                               SessionEventModificationBloc &edits,
                                                               SportEngineCubit *sportEngine,
                                                               bool mayTag) const;
    /// The match set-up of `schema` for the session `page`; none without the session action
    /// writes.
    std::unique_ptr<MatchSetupLauncher> makeMatchSetup(MatchSetupSchema schema,
                                                       const SessionPageBloc &page) const;

private:
    bool sessionPageServicesRegistered() const;
    /// The scene and media menus of the group's session page.
    void makeMenus(WorkspaceSessionGroup &group, const WorkspaceSessionGroupInputs &inputs) const;

    SceneContainerRef m_ref;
    SceneContainerPageServices m_services;
};

} // namespace zavro
