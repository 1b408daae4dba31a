#pragma once

#include "app/features/scene_container/scene_container_kinds.h"
#include "domain/models/scene/session_event.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace zavro {

class FeatureGate;
class LiveTaggingHost;
class LiveTaggingPageController;
class MatchSetupLauncher;
class RecordingControlsModel;
class ScenePagePlayback;
class SessionEventModificationBloc;
class SessionPageBloc;
class SideBarMenuController;
class SportEngineCubit;
class TacticsBoardCubit;
class TaskSet;
class WorkspacePageBuilder;
struct ContainerCapabilities;
struct WorkspaceSessionGroup;

/// The session side of a workspace page: the sport engine view and the tactics boards for the
/// page's life, and, as the ready states call for them, the scene edits, the session group and
/// the recording row. The group goes when the scenes fail to load and a new one comes with the
/// next ready state; its session page's mode is told to the
/// view on each change, and the tagging host follows it. Tactics mode without the tactics boards
/// feature is left at once. For a container that is no session it holds nothing. The builder,
/// playback, side menus and task set outlive the host; the close steps run once each, in the
/// page's order. Main thread only.
class WorkspaceSessionHost : public QObject
{
    Q_OBJECT
public:
    /// `go` opens another location of the App (a busy camera's session).
    WorkspaceSessionHost(const WorkspacePageBuilder &builder, ScenePagePlayback &playback,
                         SideBarMenuController *menu, TaskSet &tasks,
                         std::function<void(const std::string &location)> go,
                         QObject *parent = nullptr);
    ~WorkspaceSessionHost() override;

    const WorkspaceSessionGroup *group() const { return m_group.get(); }
    SessionPageBloc *sessionPage() const;
    SessionEventModificationBloc *sceneEditing() const { return m_sceneEditing.get(); }
    SportEngineCubit *sportEngine() const { return m_sportEngine.get(); }
    RecordingControlsModel *recordingControls() const { return m_recordingControls.get(); }
    LiveTaggingPageController *liveTagging() const;
    MatchSetupLauncher *matchSetup() const;
    /// The tactics board while its feature is on.
    TacticsBoardCubit *tactics() const;
    TacticsBoardCubit *tacticsBoard() const { return m_tacticsBoard.get(); }
    FeatureGate *tacticsGate() const { return m_tacticsGate.get(); }

    /// `NoSessionMode` while there is no loaded session page.
    SessionMode sessionMode() const;
    /// How the tactics board tells whether its draft is unsaved; without one every draft counts
    /// as saved.
    void setUnsavedDraftCheck(std::function<bool()> check) { m_unsavedDraft = std::move(check); }
    bool tacticsDraftUnsaved() const;
    void leaveTactics();

    /// Makes what `capabilities` call for and is still missing: the scene edits, the group, the
    /// recording row.
    void ensure(const ContainerCapabilities &capabilities);
    void dropGroup();
    /// The session page's event of that uuid, or none.
    const SessionEvent *sessionEventOf(const std::string &id) const;
    /// The session page seeks to the event; selecting the selected one again would deselect it.
    void selectEvent(const std::string &id);
    void replayEvent(const std::string &id);

    /// The first close step: nothing is made any more, and the group goes.
    void beginClose();
    void closeEditing();
    void closeRecordingControls();
    void closeSportEngine();

Q_SIGNALS:
    /// The views let go of the group's parts before they go.
    void changed();
    void modeChanged();
    void matchSetupChanged();

private:
    void ensureSceneEditing(const ContainerCapabilities &capabilities);
    void ensureGroup(const ContainerCapabilities &capabilities);
    /// The session player's marks on the seek bar follow the session page while there is one.
    void followSeekBarOverlays();
    void onSceneEditingState();
    void onSessionPageState();
    /// The tagging host follows the session page's mode and the right to tag.
    void followLiveTagging();

    const WorkspacePageBuilder &m_builder;
    ScenePagePlayback &m_playback;
    SideBarMenuController *m_menu = nullptr;
    TaskSet &m_tasks;
    std::function<void(const std::string &)> m_go;
    /// The session's sport engine view for the tagging host; it outlives the group's rebuilds.
    std::unique_ptr<SportEngineCubit> m_sportEngine;
    std::unique_ptr<TacticsBoardCubit> m_tacticsBoard;
    /// The tactics boards feature: switched off, the board goes and the session leaves tactics.
    std::unique_ptr<FeatureGate> m_tacticsGate;
    std::function<bool()> m_unsavedDraft;
    std::unique_ptr<SessionEventModificationBloc> m_sceneEditing;
    std::unique_ptr<WorkspaceSessionGroup> m_group;
    std::unique_ptr<LiveTaggingHost> m_tagging;
    std::unique_ptr<RecordingControlsModel> m_recordingControls;
    /// The session page's mode last told to the view, to notify only its changes.
    SessionMode m_shownMode = SessionMode::NoSessionMode;
    bool m_closed = false;
};

} // namespace zavro
