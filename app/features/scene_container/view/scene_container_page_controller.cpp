/*
 * Builds the parts of a workspace page in dependency order, wires their signals together and takes
 * them down again. Container state flows one way: the scene list's cubit emits stateChanged,
 * onState() hands the ready state to menus, session host and playback, and changed() makes the
 * scene rows and the views read again. Whether the session host holds a group decides between the
 * session player and the plain one, for replay as for display. User actions go the other way, from
 * the view through guards to those parts. m_closed is the shared stop flag: close() sets it first,
 * and later signals and actions check it.
 */
#include "app/features/scene_container/view/scene_container_page_controller.h"

#include "app/features/scene_container/scene_container_cubit.h"
#include "app/features/scene_container/view/imported_session_event_strip.h"
#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/scene_container/view/menu/media_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/open_session_ties.h"
#include "app/features/scene_container/view/recording_controls_model.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/session_media_player_controller.h"
#include "app/features/session/workspace_time_info.h"
#include "app/features/tactics/tactics_board_cubit.h"
#include "app/routing/app_route.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/l10n/language_change_watch.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_model.h"
#include "app/shared/views/gates/feature_gate.h"
#include "app/shared/views/recording/session_recording_state.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/scene_container/scene_container_source.h"
#include "domain/features/sharing/inbox_repo.h"
#include "panzoomer/controller/view_controller.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/lifecycle/app_lifecycle.h"

namespace zavro {

bool sessionAudioEnabledForViewer(const std::string &entityId, const PermissionContext &context,
                                  std::optional<bool> playerAudioEnabled)
{
    // The setting can silence only a player-only member: for one, false gives false and an absent
    // setting gives true. A viewer with no membership in this entity falls through to true, even
    // when the setting is false.
    const auto membership = context.membershipFor(entityId);
    if (membership && membership->isPlayerOnly())
        return playerAudioEnabled.value_or(true);
    return true;
}

SceneContainerPageController::SceneContainerPageController(
    std::shared_ptr<SceneContainerSource> source, std::unique_ptr<WorkspacePageBuilder> builder,
    QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_builder(std::move(builder))
{
    const auto &s = services();
    // The texts are produced by getters, so a language switch needs only changed(): bindings read
    // them again, and the scene rows are refilled by the connection made below.
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] {
        if (!m_closed)
            Q_EMIT changed();
    });
    m_scenes = std::make_unique<ContainerSceneList>(*m_builder, *m_source);
    // Connected before any view can connect, and Qt calls slots in connection order, so the scene
    // rows are already fresh when a view reacts to the same changed().
    connect(this, &SceneContainerPageController::changed, this,
            [this] { m_scenes->refreshScenes(); });
    connect(&m_scenes->cubit(), &SceneContainerCubit::stateChanged, this,
            &SceneContainerPageController::onState);
    connect(&m_scenes->releaseBadge(), &ReleaseBadgeCubit::stateChanged, this,
            &SceneContainerPageController::releaseBadgeChanged);
    // The same task set goes to the ties, the playback and the session host, and also runs the
    // failure dialog. It is the last member declared, so it is destroyed before the parts its
    // tasks work with.
    m_ties = std::make_unique<OpenSessionTies>(*m_builder, m_tasks);
    const auto *session = ref().as<SessionContainerRef>();
    if (const auto &inbox = s.inbox; session && inbox && ref().isInboxScopedSession())
        m_importedStrip = std::make_unique<ImportedSessionEventStrip>(
            inbox->watchImportedSession(session->sessionId));
    // Takes the strip as a raw pointer, null unless the session is inbox-scoped, so the strip has
    // to be made first. It is also declared before the playback and therefore outlives it.
    m_playback =
        std::make_unique<ScenePagePlayback>(*m_builder, m_importedStrip.get(), m_tasks, [this] {
            if (!m_closed)
                Q_EMIT changed();
        });
    // Must exist before the session host, which is given its side bars.
    m_menus = std::make_unique<ContainerPageMenus>(s.preferences);
    m_session = std::make_unique<WorkspaceSessionHost>(
        *m_builder, *m_playback, m_menus->bars(), m_tasks, [this](const std::string &location) {
            // Looked up when the host asks, not when the lambda is made, because setNavigator()
            // can only be called after construction. Until then a request to navigate does
            // nothing.
            if (m_navigate)
                m_navigate(location);
        });
    connect(m_session.get(), &WorkspaceSessionHost::changed, this,
            &SceneContainerPageController::changed);
    connect(m_session.get(), &WorkspaceSessionHost::modeChanged, this,
            &SceneContainerPageController::sessionModeChanged);
    connect(m_session.get(), &WorkspaceSessionHost::matchSetupChanged, this,
            &SceneContainerPageController::matchSetupChanged);
    if (auto *gate = m_session->tacticsGate())
        connect(gate, &FeatureGate::availableChanged, this,
                &SceneContainerPageController::onTacticsAvailability);
    if (session && !ref().isInboxScopedSession())
        m_recording = std::make_unique<SessionRecordingState>(s.rights.box, session->sessionId);
    ContainerMenuInputs menuInputs(ref());
    auto *cubit = &m_scenes->cubit();
    auto *host = m_session.get();
    // The menu inputs are getters over the cubit and the host, which stay for the page's life. The
    // group behind the host comes and goes with the ready state, so a pointer to one of its menus
    // taken here would dangle after dropGroup(); asking each time gives null instead.
    menuInputs.state = [cubit]() -> const SceneContainerState & { return cubit->state(); };
    menuInputs.sessionPage = [host] { return host->sessionPage(); };
    menuInputs.sceneMenu = [host]() -> SceneMenuController * {
        return host->group() ? host->group()->sceneMenu.get() : nullptr;
    };
    menuInputs.mediaMenu = [host]() -> MediaMenuController * {
        return host->group() ? host->group()->mediaMenu.get() : nullptr;
    };
    menuInputs.tactics = [host] { return host->tactics(); };
    m_menus->openPanels(std::move(menuInputs), s.menu);
    if (auto *board = m_session->tacticsBoard())
        connect(board, &TacticsBoardCubit::stateChanged, m_menus->panels(),
                &ContainerMenuController::refresh);
    m_scenes->cubit().start();
    // Called by hand so that the state held after start() is applied and the menus are refreshed
    // even if start() emitted no stateChanged.
    onState();
}

SceneContainerPageController::~SceneContainerPageController()
{
    close();
}

void SceneContainerPageController::close()
{
    if (m_closed)
        return;
    // Set before the signal below: views that read again during it get null from currentPlayer(),
    // currentViewport(), controls() and containerMenu(), and so release them while the objects
    // still exist. It also turns a stateChanged sent during the teardown into a no-op in
    // onState().
    m_closed = true;
    // The views let go of the player and the menus before they go.
    Q_EMIT changed();
    // What the ready state built goes before the page's own parts. Scene writes still in flight
    // run on: their failures reach the notice centre after the page has gone.
    m_session->beginClose();
    m_session->closeEditing();
    m_playback->releaseMirror();
    m_ties->releaseHold();
    m_session->closeRecordingControls();
    m_menus->closePanels();
    // The menu follows the voice channel and the session page, which has gone already: it stops
    // following before the leave tells of the change.
    m_ties->leaveVoice();
    m_menus->closeBars();
    m_playback->disposeViewport();
    m_scenes->releaseBadge().close();
    m_ties->unsubscribe();
    m_scenes->cubit().close();
    m_session->closeSportEngine();
    m_playback->close();
}

void SceneContainerPageController::onState()
{
    if (m_closed)
        return;
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    // Loading and error states drop the group, so usesSessionPlayer() turns false before the menus
    // and views read it below.
    if (!ready)
        m_session->dropGroup();
    if (ready) {
        m_menus->apply(ready->capabilities);
        m_session->ensure(ready->capabilities);
        // Has to follow ensure(), which may make the group that usesSessionPlayer() tests; asked
        // earlier, the first ready state of a session could be shown on the plain surface.
        m_playback->show(*ready, usesSessionPlayer());
        applyAudio();
    }
    // Runs for every state, not just ready, since the panels read the container state and the
    // group, and both may just have changed.
    m_menus->refresh();
    Q_EMIT changed();
}

void SceneContainerPageController::applyAudio()
{
    // Containers other than sessions keep this value. For a session whose state is not ready or
    // has no header, the setting stays empty, which the policy counts as on.
    bool enabled = true;
    if (const auto *session = ref().as<SessionContainerRef>()) {
        std::optional<bool> playerAudio;
        if (const auto *ready = std::get_if<SceneContainerReady>(&state()); ready && ready->header)
            playerAudio = ready->header->playerAudioEnabled;
        enabled = sessionAudioEnabledForViewer(session->entityId, permissionContext(), playerAudio);
    }
    m_playback->setAudioEnabled(enabled);
}

PermissionContext SceneContainerPageController::permissionContext() const
{
    if (const auto &source = services().rights.contexts)
        return source->current();
    return PermissionContext::empty();
}

void SceneContainerPageController::onTacticsAvailability()
{
    if (m_closed)
        return;
    // Announced first, so that views read tactics() and the gate again before the mode changes. If
    // the feature goes off while the board is open, tactics() is null with the mode still
    // TacticsMode, and the session is moved out of it.
    Q_EMIT tacticsChanged();
    if (!tactics() && sessionMode() == SessionMode::TacticsMode)
        leaveTactics();
    m_menus->refresh();
}

bool SceneContainerPageController::headerBackShown() const
{
    const auto mode = sessionMode();
    return mode != SessionMode::LiveTaggingMode && mode != SessionMode::TacticsMode;
}

bool SceneContainerPageController::backNavigationAllowed() const
{
    // A page that tags live keeps its user: leaving mid-match loses the tagging context.
    return !taggingHostShown() && !m_session->tacticsDraftUnsaved();
}

void SceneContainerPageController::openDataSettings()
{
    if (m_push)
        m_push(SettingsDataRoute{}.location());
}

void SceneContainerPageController::navigateBack()
{
    if (m_closed)
        return;
    if (backNavigationAllowed()) {
        Q_EMIT backAccepted();
        return;
    }
    // Reached when the gesture was refused. If live tagging alone is the reason, the page stays
    // without a word; with an unsaved draft the notice explains it, whether or not the session
    // also tags live.
    if (!m_session->tacticsDraftUnsaved())
        return;
    if (const auto &centre = services().notices)
        AppNoticeMessenger(centre.get()).showSnackBar(tr("Unsaved changes").toStdString());
}

void SceneContainerPageController::answerBackGesture()
{
    if (m_closed)
        return;
    // A true result from endEditing() uses up the gesture. With the properties panel open, the
    // first Escape closes it and the second reaches navigateBack().
    if (auto *menu = containerMenu() ? containerMenu()->sceneMenu() : nullptr;
        menu && menu->endEditing())
        return;
    navigateBack();
}

void SceneContainerPageController::showFailureDetails()
{
    const auto *group = m_session->group();
    const auto *screen = group ? group->screen.get() : nullptr;
    const auto &failures = services().failures;
    if (!screen || !screen->shownFailure() || !failures)
        return;
    m_tasks.start(showFailureDialogOf(failures, *screen->shownFailure()));
}

// Static, with both arguments taken by value: the coroutine frame owns the presentation handle and
// the failure, so the dialog does not depend on the screen it was opened from, which goes when the
// group is dropped.
QCoro::Task<>
SceneContainerPageController::showFailureDialogOf(std::shared_ptr<FailurePresentation> failures,
                                                  Failure failure)
{
    // The answer ("Back" or dismissed) changes nothing here.
    auto shown = failures->showFailureDialog(std::move(failure));
    co_await std::move(shown);
}

void SceneContainerPageController::pauseWhileCovered()
{
    if (m_closed || !player())
        return;
    m_playback->pause();
}

ZavroVideoPlayerControllerImpl *SceneContainerPageController::currentPlayer() const
{
    // player() can still return the object while close() is running, so the flag is what makes
    // views let go in time.
    return m_closed ? nullptr : player();
}

ZavroViewPortController *SceneContainerPageController::currentViewport() const
{
    return m_closed ? nullptr : viewport();
}

KeepAwake *SceneContainerPageController::keepAwake() const
{
    // The workspace's picture keeps the display awake while it shows.
    return services().keepAwake.get();
}

// The callback runs on every changed() of the page, whatever the cause, so it should read the
// player again and not assume a new one. The connection ends when context is destroyed.
void SceneContainerPageController::watchCurrentPlayer(QObject *context,
                                                      std::function<void()> changed)
{
    // The player and the viewport live as long as the page; closing it tells the views to let go.
    connect(this, &SceneContainerPageController::changed, context, std::move(changed));
}

VideoGate SceneContainerPageController::videoGate() const
{
    const auto &permissions = services().rights.rules;
    // Stands in when no permission service is registered. The reference below may point to it, so
    // it has to live until the function returns.
    const PermissionServiceImpl rules;
    const PermissionService &decider =
        permissions ? *permissions : static_cast<const PermissionService &>(rules);
    if (releasedVideoVisible(state(), decider, permissionContext()))
        return VideoGate::VideoShown;
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    // Checked only after visibility was refused, to tell "not known yet" from "not released": a
    // loading page or a ready state without a header gives VideoUnknown, a ready state with one
    // gives VideoNotReleased.
    if (!ready || !ready->header)
        return VideoGate::VideoUnknown;
    return VideoGate::VideoNotReleased;
}

SceneContainerPageController::Status SceneContainerPageController::status() const
{
    if (std::holds_alternative<SceneContainerReady>(state()))
        return Status::Ready;
    if (std::holds_alternative<SceneContainerError>(state()))
        return Status::Error;
    return Status::Loading;
}

bool SceneContainerPageController::taggingHostShown() const
{
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    // Goes by capability and not by the current sessionMode(), so a session that can tag live
    // refuses the back gesture in its other modes too.
    return ready && isSession() && ready->capabilities.canTagLive;
}

bool SceneContainerPageController::releaseBadgeShown() const
{
    return !m_closed && m_scenes->releaseBadge().state();
}

void SceneContainerPageController::toggleHiddenScenes()
{
    if (!m_closed)
        m_scenes->cubit().toggleHiddenScenes();
}

bool SceneContainerPageController::canReplay() const
{
    // Makes the same choice as replay(): with a session player, the selected scene must match a
    // session event, otherwise the plain playback decides. Both must keep the same test, or the
    // button would be enabled for a replay that goes elsewhere.
    if (usesSessionPlayer())
        return m_session->sessionEventOf(selectedSceneId().toStdString()) != nullptr;
    return m_playback->canReplay();
}

void SceneContainerPageController::selectScene(const QString &sceneId)
{
    if (m_closed)
        return;
    const auto id = sceneId.toStdString();
    // The selection goes to both sides under one id: the cubit takes it as a scene, the session
    // host as an event.
    m_scenes->cubit().selectScene(id);
    m_session->selectEvent(id);
}

void SceneContainerPageController::replay()
{
    if (m_closed)
        return;
    if (!usesSessionPlayer()) {
        m_playback->replay();
        return;
    }
    m_session->replayEvent(selectedSceneId().toStdString());
}

} // namespace zavro

#include "moc_scene_container_page_controller.cpp"
