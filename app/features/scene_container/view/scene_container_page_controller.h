#pragma once

#include "app/features/scene_container/scene_container_kinds.h"
#include "app/features/scene_container/scene_container_state.h"
#include "app/features/scene_container/view/container_page_menus.h"
#include "app/features/scene_container/view/container_scene_list.h"
#include "app/features/scene_container/view/scene_page_playback.h"
#include "app/features/scene_container/view/workspace_page_builder.h"
#include "app/features/scene_container/view/workspace_session_group.h"
#include "app/features/scene_container/view/workspace_session_host.h"
#include "app/shared/presentation/active_playback_registry.h"
#include "app/shared/settings/playback_architecture_selector.h"
#include "app/shared/views/player/current_player_source.h"
#include "domain/features/permissions/permission_context.h"
#include "domain/models/scene/session_event.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include "core/async/task_set.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ClampedZavroVideoPlayerController;
class ContainerMenuController;
class FailurePresentation;
class FeatureGate;
class ImportedSessionEventStrip;
class LanguageChangeWatch;
class LiveEdgeCubit;
class LiveTaggingPageController;
class MatchSetupLauncher;
class NoSourceRecordingOffer;
class OpenSessionTies;
class ParallelVideoSwitcherController;
class RecordingControlsModel;
class SceneContainerSource;
class SceneCreationFlow;
class SceneSeekBarControls;
class SessionEventModificationBloc;
class SessionMediaPlayerController;
class SessionPageBloc;
class SessionRecordingState;
class SideBarMenuController;
class SideBarMenuModel;
class SportEngineCubit;
class TacticsBoardCubit;
class TaggingFocusChips;
class ViewController;
class ZavroVideoPlayerControlModel;
class ZavroVideoPlayerControllerImpl;

/// The workspace's audio policy: a member who may only watch hears the session only when its
/// player-audio setting allows it (no setting counts as on); everyone else always hears it.
bool sessionAudioEnabledForViewer(const std::string &entityId, const PermissionContext &context,
                                  std::optional<bool> playerAudioEnabled);

/// The workspace page of one scene container, the facade the view reads: it owns, for the page's
/// life, the scene list with the container's cubit (`ContainerSceneList`), the picture
/// (`ScenePagePlayback`), the side menus (`ContainerPageMenus`), the session side
/// (`WorkspaceSessionHost`) and what the open session holds (`OpenSessionTies`); the builder it
/// is given makes the other features' containers in them. The view shows the loading, error or
/// ready view by `status` and the player surface the ready state calls for. Built by the
/// workspace route; close() tears down in a fixed order. Main thread only.
class SceneContainerPageController : public QObject, public CurrentPlayerSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace route with its container source")
    Q_PROPERTY(zavro::SceneContainerPageController::Status status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool isSession READ isSession CONSTANT)
    Q_PROPERTY(bool usesSessionPlayer READ usesSessionPlayer NOTIFY changed)
    Q_PROPERTY(bool multipleSources READ multipleSources NOTIFY changed)
    Q_PROPERTY(bool taggingHostShown READ taggingHostShown NOTIFY changed)
    /// "media", "liveTagging" or "tactics" while a session page is loaded; empty otherwise.
    Q_PROPERTY(zavro::scene_container_kinds::SessionMode sessionMode READ sessionMode NOTIFY
                   sessionModeChanged)
    Q_PROPERTY(bool headerBackShown READ headerBackShown NOTIFY sessionModeChanged)
    Q_PROPERTY(bool releasedToPlayers READ releasedToPlayers NOTIFY changed)
    /// Whether the video shows: not while the session's release state is not known yet, nor
    /// while the viewer may not see the video of the unreleased session.
    Q_PROPERTY(zavro::scene_container_kinds::VideoGate videoGate READ videoGate NOTIFY changed)
    /// The "Released" chip is opaque for a while after the video was released, then fades.
    Q_PROPERTY(bool releaseBadgeShown READ releaseBadgeShown NOTIFY releaseBadgeChanged)
    Q_PROPERTY(QString selectedSceneId READ selectedSceneId NOTIFY changed)
    Q_PROPERTY(QString controlKey READ controlKey NOTIFY changed)
    /// The visible scenes (see `ContainerSceneList::scenes`), filled anew whenever the page
    /// changes.
    Q_PROPERTY(zavro::NamedRowsModel *scenes READ scenes CONSTANT)
    Q_PROPERTY(bool canReplay READ canReplay NOTIFY changed)
    Q_PROPERTY(bool scenePlaybackFailed READ scenePlaybackFailed NOTIFY changed)
    Q_PROPERTY(bool hasHiddenTags READ hasHiddenTags NOTIFY changed)
    Q_PROPERTY(bool hiddenScenesShown READ hiddenScenesShown NOTIFY changed)
    Q_PROPERTY(bool audioEnabled READ audioEnabled NOTIFY changed)
    Q_PROPERTY(bool hasPlayer READ hasPlayer CONSTANT)
    Q_PROPERTY(zavro::ZavroVideoPlayerControlModel *controls READ controls NOTIFY changed)
    Q_PROPERTY(zavro::SideBarMenuModel *menu READ menu CONSTANT)
    Q_PROPERTY(zavro::SideBarMenuController *menuController READ menuController CONSTANT)
    /// The rail and the side panels; null once the page closed.
    Q_PROPERTY(zavro::ContainerMenuController *containerMenu READ containerMenu NOTIFY changed)
    Q_PROPERTY(zavro::LiveEdgeCubit *liveEdge READ liveEdge NOTIFY changed)
    Q_PROPERTY(zavro::ParallelVideoSwitcherController *switcher READ switcher NOTIFY changed)
    Q_PROPERTY(zavro::SessionMediaPlayerController *sessionPlayer READ sessionPlayer NOTIFY changed)
    /// What the no-source screen offers for recording; null without a session page.
    Q_PROPERTY(zavro::NoSourceRecordingOffer *noSourceOffer READ noSourceOffer NOTIFY changed)
    /// The share state and match events under the player of a session imported into the local
    /// inbox; null for every other container.
    Q_PROPERTY(zavro::ImportedSessionEventStrip *importedStrip READ importedStrip CONSTANT)
    /// The start-recording row of a session that shows recording controls; null otherwise.
    Q_PROPERTY(
        zavro::RecordingControlsModel *recordingControls READ recordingControls NOTIFY changed)
    /// The scene creation dialog's flow and the seek bar's scene buttons of a session page that
    /// may create or edit scenes; none otherwise.
    Q_PROPERTY(zavro::SceneCreationFlow *sceneCreation READ sceneCreation NOTIFY changed)
    Q_PROPERTY(zavro::SceneSeekBarControls *sceneControls READ sceneControls NOTIFY changed)
    /// The live tagging page's controller while the session tags live; none otherwise.
    Q_PROPERTY(
        zavro::LiveTaggingPageController *liveTagging READ liveTagging NOTIFY sessionModeChanged)
    /// The match set-up the tagging host shows instead of live tagging before the match starts;
    /// none otherwise.
    Q_PROPERTY(zavro::MatchSetupLauncher *matchSetup READ matchSetup NOTIFY matchSetupChanged)
    /// The open session's tagging focus, for the focus sheet the scene menu opens; none without a
    /// session page.
    Q_PROPERTY(zavro::TaggingFocusChips *taggingFocus READ taggingFocus NOTIFY changed)
    /// Whether the box records this session now, for the pulsing dot; null for any other
    /// container.
    Q_PROPERTY(zavro::SessionRecordingState *recording READ recording CONSTANT)
    /// The session's tactics boards; null for any other container and while the tactics boards
    /// feature is off.
    Q_PROPERTY(zavro::TacticsBoardCubit *tactics READ tactics NOTIFY tacticsChanged)
    /// The tactics boards feature; null for a page without tactics.
    Q_PROPERTY(zavro::FeatureGate *tacticsGate READ tacticsGate NOTIFY tacticsChanged)
    Q_MOC_INCLUDE("app/features/session/view/no_source_recording_offer.h")
    Q_MOC_INCLUDE("app/features/tactics/tactics_board_cubit.h")
    Q_MOC_INCLUDE("app/shared/views/gates/feature_gate.h")
    Q_MOC_INCLUDE("app/shared/views/recording/session_recording_state.h")
    Q_MOC_INCLUDE("video_player/view/player_control_model.h")
    Q_MOC_INCLUDE("app/shared/side_bars/side_bar_menu_model.h")
    Q_MOC_INCLUDE("app/shared/side_bars/side_bar_menu_controller.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/menu/container_menu_controller.h")
    Q_MOC_INCLUDE("app/features/session/live_edge_cubit.h")
    Q_MOC_INCLUDE("app/features/match_setup/view/match_setup_launcher.h")
    Q_MOC_INCLUDE("app/features/session/view/parallel_video_switcher_controller.h")
    Q_MOC_INCLUDE("app/features/session/view/session_media_player_controller.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/imported_session_event_strip.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/recording_controls_model.h")
    Q_MOC_INCLUDE("app/features/session/view/live_tagging_page_controller.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/scene_creation_flow.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/scene_seek_bar_controls.h")
    Q_MOC_INCLUDE("app/features/session/view/tagging_focus_chips.h")
public:
    enum class Status { Loading, Error, Ready };
    Q_ENUM(Status)

    /// The page of `builder`'s container, whose scenes `source` reads.
    SceneContainerPageController(std::shared_ptr<SceneContainerSource> source,
                                 std::unique_ptr<WorkspacePageBuilder> builder,
                                 QObject *parent = nullptr);
    ~SceneContainerPageController() override;

    Status status() const;
    QString errorText() const { return m_scenes->errorText(); }
    QString title() const { return m_scenes->title(); }
    QString subtitle() const { return m_scenes->subtitle(); }
    bool isSession() const { return ref().as<SessionContainerRef>() != nullptr; }
    /// Without a session page (other containers, or a session that neither tags live nor
    /// records) the page plays the selected scene on the plain surface.
    bool usesSessionPlayer() const { return m_session->group() != nullptr; }
    bool multipleSources() const { return m_scenes->multipleSources(); }
    bool taggingHostShown() const;
    SessionMode sessionMode() const { return m_session->sessionMode(); }
    /// The header's back button hides while the session tags live or shows the tactics board.
    bool headerBackShown() const;
    /// A back gesture leaves the page only when no tagging screen belongs to it and the tactics
    /// draft is saved.
    bool backNavigationAllowed() const;
    bool releasedToPlayers() const { return m_scenes->releasedToPlayers(); }
    VideoGate videoGate() const;
    bool releaseBadgeShown() const;
    QString selectedSceneId() const { return m_scenes->selectedSceneId(); }
    QString controlKey() const { return m_scenes->controlKey(); }
    NamedRowsModel *scenes() const { return m_scenes->scenes(); }
    bool canReplay() const;
    /// Whether the selected scene of a container with several videos could not be set up for
    /// playback.
    bool scenePlaybackFailed() const
    {
        return !usesSessionPlayer() && m_playback->preparationFailed();
    }
    bool hasHiddenTags() const { return m_scenes->hasHiddenTags(); }
    bool hiddenScenesShown() const { return m_scenes->hiddenScenesShown(); }
    bool audioEnabled() const { return m_playback->audioEnabled(); }
    bool hasPlayer() const { return player() != nullptr; }
    /// The picture's player and its pan/zoom viewport, until the page closes.
    ZavroVideoPlayerControllerImpl *currentPlayer() const override;
    ZavroViewPortController *currentViewport() const override;
    KeepAwake *keepAwake() const override;
    void watchCurrentPlayer(QObject *context, std::function<void()> changed) override;
    ZavroVideoPlayerControlModel *controls() const
    {
        return m_closed ? nullptr : m_playback->controls();
    }
    SideBarMenuModel *menu() const { return m_menus->model(); }
    SideBarMenuController *menuController() const { return m_menus->bars(); }
    ContainerMenuController *containerMenu() const
    {
        return m_closed ? nullptr : m_menus->panels();
    }
    /// The live-edge button's state and the camera row; none without a session page.
    LiveEdgeCubit *liveEdge() const { return groupPart(&WorkspaceSessionGroup::liveEdge); }
    ParallelVideoSwitcherController *switcher() const
    {
        return groupPart(&WorkspaceSessionGroup::switcher);
    }
    SessionMediaPlayerController *sessionPlayer() const
    {
        return groupPart(&WorkspaceSessionGroup::screen);
    }
    NoSourceRecordingOffer *noSourceOffer() const
    {
        return groupPart(&WorkspaceSessionGroup::noSource);
    }
    ImportedSessionEventStrip *importedStrip() const { return m_importedStrip.get(); }
    RecordingControlsModel *recordingControls() const
    {
        return m_closed ? nullptr : m_session->recordingControls();
    }
    /// How the page opens another location of the App (a busy camera's session).
    void setNavigator(std::function<void(const std::string &location)> navigate)
    {
        m_navigate = std::move(navigate);
    }
    /// How the page opens a location over itself, to come back to it (the data settings).
    void setPusher(std::function<void(const std::string &location)> push)
    {
        m_push = std::move(push);
    }

    Q_INVOKABLE void selectScene(const QString &sceneId);
    Q_INVOKABLE void replay();
    /// Shows or hides the scenes whose tags are all hidden from the list.
    Q_INVOKABLE void toggleHiddenScenes();
    /// The user's back gesture (not the header's button, which always leaves): `backAccepted()`
    /// when the page may be left; refused, it says "Unsaved changes" while the tactics draft is
    /// unsaved and nothing otherwise.
    Q_INVOKABLE void navigateBack();
    /// The desktop's back gestures (Escape, the Back key, a mouse's back button): they close the
    /// scene's properties panel while it is open, which has no close button of its own, and are
    /// `navigateBack` otherwise.
    Q_INVOKABLE void answerBackGesture();
    /// Opens the data settings over the workspace (the download panel's mobile-data hint).
    Q_INVOKABLE void openDataSettings();
    /// The tactics board's close button: the session leaves tactics mode.
    Q_INVOKABLE void leaveTactics() { m_session->leaveTactics(); }
    /// The failure screen's "Details": the failure dialog of the failure the player shows.
    Q_INVOKABLE void showFailureDetails();
    /// The page went out of sight under a page pushed over it: its video pauses, as it does when
    /// the App is hidden, and stays paused when the page is shown again.
    Q_INVOKABLE void pauseWhileCovered();
    TacticsBoardCubit *tactics() const { return m_session->tactics(); }
    FeatureGate *tacticsGate() const { return m_session->tacticsGate(); }
    SessionRecordingState *recording() const { return m_recording.get(); }

    /// How the tactics board tells whether its draft is unsaved; without one every draft counts
    /// as saved.
    void setUnsavedDraftCheck(std::function<bool()> check)
    {
        m_session->setUnsavedDraftCheck(std::move(check));
    }

    const SceneContainerRef &ref() const { return m_builder->ref(); }
    const SceneContainerState &state() const { return m_scenes->state(); }
    PlaybackArchitectureDecision architecture() const { return m_playback->architecture(); }
    ZavroVideoPlayerControllerImpl *player() const { return m_playback->player(); }
    ViewController *viewport() const { return m_playback->viewport(); }
    ActivePlayback activePlayback() const { return m_playback->activePlayback(); }
    /// The session page of a ready session that tags live or shows recording controls, with the
    /// services it needs registered; none otherwise. It goes when the scenes fail to load and a
    /// new one comes with the next ready state.
    SessionPageBloc *sessionPage() const { return m_session->sessionPage(); }
    /// Where the views of a session that may create or edit scenes send their scene edits; made
    /// with the first ready state that allows it and closed with the page. None otherwise.
    SessionEventModificationBloc *sceneEditing() const { return m_session->sceneEditing(); }
    LiveTaggingPageController *liveTagging() const { return m_session->liveTagging(); }
    MatchSetupLauncher *matchSetup() const { return m_session->matchSetup(); }
    SceneCreationFlow *sceneCreation() const
    {
        return groupPart(&WorkspaceSessionGroup::sceneCreation);
    }
    /// The session's sport engine view; none for other containers.
    SportEngineCubit *sportEngine() const { return m_session->sportEngine(); }
    TaggingFocusChips *taggingFocus() const
    {
        return groupPart(&WorkspaceSessionGroup::taggingFocus);
    }
    SceneSeekBarControls *sceneControls() const
    {
        return groupPart(&WorkspaceSessionGroup::sceneControls);
    }
    bool isClosed() const { return m_closed; }
    /// How often the side menus were rebuilt for new capabilities; for tests.
    int menuRebuilds() const { return m_menus->rebuilds(); }
    /// The player the controls drive: the clamped one of the selected scene, or the page's.
    ClampedZavroVideoPlayerController *clampedPlayer() const { return m_playback->clamped(); }

    /// Tears the page down in its fixed order: first what the ready state built (the bridges, then
    /// the session page and its cubits), then the mirror registration (only while it is still
    /// this page's), the session's open-player hold, the voice channel of this session, the side
    /// menus, the viewport, the session's push channel (not awaited), the cubit, then the
    /// player. A second call does nothing.
    void close();

Q_SIGNALS:
    void changed();
    void sessionModeChanged();
    void releaseBadgeChanged();
    /// A back gesture the guard let through: the view leaves the page.
    void backAccepted();
    void matchSetupChanged();
    void tacticsChanged();

private:
    void onState();
    void applyAudio();
    void onTacticsAvailability();
    static QCoro::Task<> showFailureDialogOf(std::shared_ptr<FailurePresentation> failures,
                                             Failure failure);
    PermissionContext permissionContext() const;
    const SceneContainerPageServices &services() const { return m_builder->services(); }
    /// That part of the session group; none without a group.
    template <typename Part>
    Part *groupPart(std::unique_ptr<Part> WorkspaceSessionGroup::*part) const
    {
        const auto *group = m_session->group();
        return group ? (group->*part).get() : nullptr;
    }

    std::shared_ptr<SceneContainerSource> m_source;
    /// Declared before the parts it builds for, which keep a reference to it.
    std::unique_ptr<WorkspacePageBuilder> m_builder;
    std::unique_ptr<ContainerSceneList> m_scenes;
    std::unique_ptr<OpenSessionTies> m_ties;
    std::unique_ptr<ImportedSessionEventStrip> m_importedStrip;
    std::unique_ptr<SessionRecordingState> m_recording;
    std::unique_ptr<ScenePagePlayback> m_playback;
    std::unique_ptr<ContainerPageMenus> m_menus;
    std::unique_ptr<WorkspaceSessionHost> m_session;
    std::function<void(const std::string &)> m_navigate;
    std::function<void(const std::string &)> m_push;
    bool m_closed = false;
    /// The header words some container names itself: a new language re-reads them.
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
    TaskSet m_tasks;
};

} // namespace zavro
