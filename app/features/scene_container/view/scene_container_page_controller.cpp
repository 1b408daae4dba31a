#include "app/features/scene_container/view/scene_container_page_controller.h"

#include "app/features/collection/collection_list_cubit.h"
#include "app/features/match_setup/match_setup_cubit.h"
#include "app/features/match_setup/view/match_setup_launcher.h"
#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/scene_container/scene_container_cubit.h"
#include "app/features/scene_container/view/imported_session_event_strip.h"
#include "app/features/scene_container/view/menu/container_main_menu.h"
#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/scene_container/view/menu/event_card_texts.h"
#include "app/features/scene_container/view/menu/media_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/recording_controls_model.h"
#include "app/features/scene_container/view/scene_creation_flow.h"
#include "app/features/scene_container/view/scene_player_area.h"
#include "app/features/scene_container/view/scene_seek_bar_controls.h"
#include "app/features/scene_container/view/start_recording_dialog_controller.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/intent_bridges.h"
#include "app/features/session/live_edge_cubit.h"
#include "app/features/session/playback_v2_intent_driver.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/session_page_factory.h"
#include "app/features/session/session_seek_bar_overlays.h"
#include "app/features/session/view/live_tagging_page_controller.h"
#include "app/features/session/view/no_source_recording_offer.h"
#include "app/features/session/view/parallel_video_switcher_controller.h"
#include "app/features/session/view/session_media_player_controller.h"
#include "app/features/session/view/tagging_focus_chips.h"
#include "app/features/session/view/widgets/live_tagging_events_digest.h"
#include "app/features/session/view/widgets/live_tagging_permission.h"
#include "app/features/session/workspace_time_info.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/tactics/tactics_board_cubit.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/l10n/language_change_watch.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/services/entity_roster_cache.h"
#include "app/shared/services/sport_engine_projector_runner.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_item.h"
#include "app/shared/side_bars/side_bar_menu_model.h"
#include "app/shared/side_bars/side_bar_width_preferences.h"
#include "app/shared/views/gates/feature_gate.h"
#include "app/shared/views/recording/recording_disruption_banners.h"
#include "app/shared/views/recording/session_recording_state.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/scene_container/imported_session_container_source_impl.h"
#include "data/services/push/session_sync_channel_subscriber.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/entity_membership.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/recording_use_cases.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/downloads/local_downloads_repository.h"
#include "domain/features/downloads/open_session_players.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/scene_container/scene_container_source.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/delete_event_use_case.h"
#include "domain/features/sessions/use_cases/session_flag_use_cases.h"
#include "domain/features/sessions/use_cases/set_scene_favorite_use_case.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"
#include "domain/features/sessions/use_cases/tombstone_session_action_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_title_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_upload_excluded_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_use_case.h"
#include "domain/features/settings/feature_availability_service.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/features/sharing/share_scene_payload.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/tags/tagging_focus_repository.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"
#include "domain/features/voice/active_voice_session.h"
#include "domain/models/tactics/tactics_board_repository.h"
#include "domain/notifications/notification_service.h"
#include "panzoomer/controller/view_controller.h"
#include "video_player/controller/clamped_zavro_video_player_controller.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/preview/video_preview_frame_repository.h"
#include "video_player/video_player_library.h"
#include "video_player/view/player_control_model.h"

#include "core/async/timer_source.h"
#include "core/format/time_text.h"
#include "core/platform/key_value_store.h"

#include <QTimer>

#include <cmath>

using namespace std::chrono;

namespace zavro {

namespace {

milliseconds secondsAsMs(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return milliseconds{0};
    return milliseconds{std::llround(std::min(seconds, 1e9) * 1000.0)};
}

} // namespace

struct SceneContainerPageController::SessionGroup
{
    /// Declared first, so it outlives everything below that listens to it.
    std::shared_ptr<const AppLifecycle> lifecycle;
    std::unique_ptr<IsPlayingCubit> isPlaying;
    std::unique_ptr<PlayerPositionCubit> position;
    std::unique_ptr<SessionPageBloc> bloc;
    std::unique_ptr<LiveEdgeCubit> liveEdge;
    std::unique_ptr<ParallelVideoSwitcherController> switcher;
    std::unique_ptr<SessionMediaPlayerController> screen;
    std::unique_ptr<NoSourceRecordingOffer> noSource;
    std::unique_ptr<ControllerSessionPlayerCommands> commands;
    std::unique_ptr<PlaybackIntentBridge> playbackIntents;
    std::unique_ptr<LiveSourceAvailabilityBridge> liveSource;
    std::unique_ptr<ViewportIntentBridge> viewportIntents;
    std::unique_ptr<MenuStateBridge> menuState;
    std::unique_ptr<ArchiveUpdatingNoticeBridge> archiveNotice;
    std::unique_ptr<SceneCreationFlow> sceneCreation;
    std::unique_ptr<SceneSeekBarControls> sceneControls;
    /// The team's collections for the scene menu's add-to-collection sheet; outlives the menu.
    std::unique_ptr<CollectionListCubit> collections;
    std::unique_ptr<SceneMenuController> sceneMenu;
    std::unique_ptr<MediaMenuController> mediaMenu;
    std::unique_ptr<TaggingFocusChips> taggingFocus;

    /// Innermost first: the bridges let go of the session page before it closes, and the
    /// session page of its player cubits.
    void close()
    {
        mediaMenu.reset();
        sceneMenu.reset();
        if (collections)
            collections->close();
        collections.reset();
        if (taggingFocus)
            taggingFocus->dispose();
        taggingFocus.reset();
        if (sceneControls)
            sceneControls->dispose();
        sceneControls.reset();
        if (sceneCreation)
            sceneCreation->dispose();
        sceneCreation.reset();
        archiveNotice.reset();
        menuState.reset();
        viewportIntents.reset();
        liveSource.reset();
        playbackIntents.reset();
        commands.reset();
        noSource.reset();
        screen.reset();
        switcher.reset();
        liveEdge->close();
        liveEdge.reset();
        bloc->close();
        bloc.reset();
        position->close();
        position.reset();
        isPlaying->close();
        isPlaying.reset();
    }
};

bool sessionAudioEnabledForViewer(const std::string &entityId, const PermissionContext &context,
                                  std::optional<bool> playerAudioEnabled)
{
    const auto membership = context.membershipFor(entityId);
    if (membership && membership->isPlayerOnly())
        return playerAudioEnabled.value_or(true);
    return true;
}

SceneContainerPageController::SceneContainerPageController(
    SceneContainerRef ref, std::shared_ptr<SceneContainerSource> source,
    SceneContainerPageServices services, QObject *parent)
    : QObject(parent), m_ref(std::move(ref)), m_source(std::move(source)),
      m_services(std::move(services))
{
    // 1, 2: the architecture holds for the page's life; switching the feature applies to pages
    // opened afterwards. Only a playback gateway serves the registry's handles.
    m_gateway = m_services.gateway.get();
    if (m_gateway)
        m_architecture =
            m_services.architecture
                ? m_services.architecture->selectForNewHandle()
                : PlaybackArchitectureSelector(m_services.features).selectForNewHandle();
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] {
        if (!m_closed)
            Q_EMIT changed();
    });
    // 3, 4: the scenes, with the entity's tag definitions when there is an entity.
    std::optional<Stream<std::vector<SceneTagDefinition>>> definitions;
    if (!m_ref.entityId().empty()) {
        if (const auto &watch = m_services.tagDefinitions)
            definitions = watch->call(m_ref.entityId(), true);
    }
    m_cubit = std::make_unique<SceneContainerCubit>(m_ref, *m_source, std::move(definitions));
    connect(m_cubit.get(), &SceneContainerCubit::stateChanged, this,
            &SceneContainerPageController::onState);
    m_releaseBadge = std::make_unique<ReleaseBadgeCubit>(m_cubit->states(), m_cubit->state());
    connect(m_releaseBadge.get(), &ReleaseBadgeCubit::stateChanged, this,
            &SceneContainerPageController::releaseBadgeChanged);
    if (const auto *session = m_ref.as<SessionContainerRef>()) {
        // 5: the session's push channel while the page is open; not awaited.
        if (const auto &channels = m_services.channels)
            m_tasks.start(channels->subscribeToSession(session->sessionId));
        if (const auto &runner = m_services.projector)
            runner->subscribeToSession(session->sessionId);
        if (const auto &states = m_services.engineStates) {
            m_sportEngine = std::make_unique<SportEngineCubit>(*states, session->sessionId);
            // The tagging host chooses between the set-up and live tagging by the engine's view.
            connect(m_sportEngine.get(), &SportEngineCubit::stateChanged, this,
                    &SceneContainerPageController::followLiveTagging);
            connect(m_sportEngine.get(), &SportEngineCubit::stateChanged, this, [this] {
                if (m_session && m_session->sceneMenu)
                    m_session->sceneMenu->refreshLabels();
            });
        }
        // 6: the session's downloaded video is not evicted while it is open here.
        if (const auto &players = m_services.openPlayers)
            m_hold = std::make_unique<OpenSessionPlayerHold>(players->hold(session->sessionId));
        if (const auto &inbox = m_services.inbox; inbox && m_ref.isInboxScopedSession())
            m_importedStrip = std::make_unique<ImportedSessionEventStrip>(
                inbox->watchImportedSession(session->sessionId));
    }
    // 7, 8: the player and the viewport belong to the page.
    if (const auto &library = m_services.players)
        m_player = library->createPlayer("scene_container_" + m_ref.toLocation());
    m_viewport = std::make_unique<ViewController>();
    if (m_player)
        m_videoSize = std::make_unique<VideoSizeBridge>(*m_player, *m_viewport);
    // 9: the external display follows the page opened last.
    m_registry = m_services.mirror;
    if (m_registry)
        m_registry->registerPlayback(activePlayback());
    // 10: side bars with their stored widths; the ready state replaces the placeholder root
    // before the bars first show.
    m_widths = std::make_unique<SideBarWidthPreferences>(m_services.preferences);
    ContainerCapabilities placeholder;
    placeholder.hasMultipleVideoSources = true;
    placeholder.allowsTagFilter = true;
    auto *widths = m_widths.get();
    m_menu = std::make_unique<SideBarMenuController>(
        containerMainMenu(placeholder),
        [widths](const std::string &id) { return widths->read(id); },
        [widths](const std::string &id, double width) { widths->write(id, width); });
    m_menuModel = std::make_unique<SideBarMenuModel>(*m_menu, qtTimerSource());
    ContainerMenuInputs menuInputs(m_ref);
    auto *cubit = m_cubit.get();
    menuInputs.state = [cubit]() -> const SceneContainerState & { return cubit->state(); };
    menuInputs.menu = m_menu.get();
    menuInputs.sessionPage = [this] { return sessionPage(); };
    menuInputs.sceneMenu = [this]() -> SceneMenuController * {
        return m_session ? m_session->sceneMenu.get() : nullptr;
    };
    menuInputs.mediaMenu = [this]() -> MediaMenuController * {
        return m_session ? m_session->mediaMenu.get() : nullptr;
    };
    menuInputs.tactics = [this] { return tactics(); };
    makeTactics();
    if (const auto *session = m_ref.as<SessionContainerRef>();
        session && !m_ref.isInboxScopedSession())
        m_recording =
            std::make_unique<SessionRecordingState>(m_services.rights.box, session->sessionId);
    m_containerMenu =
        std::make_unique<ContainerMenuController>(std::move(menuInputs), m_services.menu);
    if (m_tactics)
        connect(m_tactics.get(), &TacticsBoardCubit::stateChanged, m_containerMenu.get(),
                &ContainerMenuController::refresh);
    m_cubit->start();
    onState();
}

SceneContainerPageController::~SceneContainerPageController()
{
    close();
}

void SceneContainerPageController::makeTactics()
{
    const auto *session = m_ref.as<SessionContainerRef>();
    const auto &documents = m_services.documents;
    const auto &drafts = m_services.tacticsDrafts;
    const auto &materializer = m_services.materializer;
    const auto &boards = m_services.tacticsBoards;
    if (!session || !documents || !drafts || !materializer || !boards)
        return;
    TacticsBoardCubitSeams seams;
    const std::string entityId = m_ref.entityId();
    seams.mayEdit = [contexts = m_services.rights.contexts, service = m_services.rights.rules,
                     entityId] {
        if (!contexts || !service)
            return true;
        return service
            ->decide(contexts->current(), Permission::ViewTacticsBoards,
                     SessionScope{entityId, std::nullopt})
            .isAllowed();
    };
    seams.onWriteFailure = [centre = m_services.notices](const Failure &) {
        if (centre)
            AppNoticeMessenger(centre.get())
                .showSnackBar(tr("The tactics board could not be saved.").toStdString());
    };
    // The services live for the process; the cubit goes with the page.
    m_tactics = std::make_unique<TacticsBoardCubit>(*documents, *drafts, entityId, *materializer,
                                                    *boards, session->sessionId, std::move(seams));
    auto *tactics = m_tactics.get();
    setUnsavedDraftCheck([tactics] { return tactics->hasUnsavedDraft(); });
    m_tacticsGate = std::make_unique<FeatureGate>(m_services.features, AppFeature::TacticsBoards);
    connect(m_tacticsGate.get(), &FeatureGate::availableChanged, this,
            &SceneContainerPageController::onTacticsAvailability);
}

TacticsBoardCubit *SceneContainerPageController::tactics() const
{
    return m_tacticsGate && m_tacticsGate->isAvailable() ? m_tactics.get() : nullptr;
}

void SceneContainerPageController::onTacticsAvailability()
{
    if (m_closed)
        return;
    Q_EMIT tacticsChanged();
    if (!tactics() && sessionMode() == QStringLiteral("tactics"))
        leaveTactics();
    if (m_containerMenu)
        m_containerMenu->refresh();
}

void SceneContainerPageController::leaveTactics()
{
    if (auto *page = sessionPage())
        page->add(SessionPageTacticsToggled{false});
}

ActivePlayback SceneContainerPageController::activePlayback() const
{
    return ActivePlayback{m_player.get(), m_viewport.get()};
}

const SceneContainerState &SceneContainerPageController::state() const
{
    return m_cubit->state();
}

void SceneContainerPageController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // The views let go of the player and the menus before they go.
    Q_EMIT changed();
    // What the ready state built goes before the page's own parts. Scene writes still in flight
    // run on: their failures reach the notice centre after the page has gone.
    dropSessionGroup();
    if (m_sceneEditing)
        m_sceneEditing->close();
    if (m_tactics)
        m_tactics->close();
    m_permissionWatch.cancel();
    m_videoSize.reset();
    if (m_registry)
        m_registry->clear(activePlayback());
    if (m_hold)
        m_hold->release();
    const auto *session = m_ref.as<SessionContainerRef>();
    if (m_recordingControls)
        m_recordingControls->close();
    m_containerMenu->close();
    // The menu follows the voice channel and the session page, which has gone already: it stops
    // following before the leave tells of the change.
    if (session) {
        if (const auto &voice = m_services.voice)
            voice->leaveIfSession(session->sessionId);
    }
    m_menuModel.reset();
    m_menu.reset();
    m_viewport->dispose();
    m_releaseBadge->close();
    if (session) {
        if (const auto &channels = m_services.channels)
            m_tasks.start(channels->unsubscribeFromSession(session->sessionId));
        if (const auto &runner = m_services.projector)
            m_tasks.start(runner->unsubscribeFromSession(session->sessionId));
    }
    m_cubit->close();
    dropMatchSetup();
    if (m_sportEngine)
        m_sportEngine->close();
    if (m_importedStrip)
        m_importedStrip->setPlayer(nullptr);
    m_controls.reset();
    if (m_area)
        m_area->dispose();
    m_area.reset();
    m_clamped.reset();
    m_retired.clear();
    if (m_player) {
        // Audio goes back on for whoever uses the player next; then both native players stop.
        m_tasks.start(m_player->setAudioEnabled(true));
        m_player->dispose();
    }
}

PermissionContext SceneContainerPageController::permissionContext() const
{
    if (const auto &source = m_services.rights.contexts)
        return source->current();
    return PermissionContext::empty();
}

void SceneContainerPageController::onState()
{
    if (m_closed)
        return;
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    if (!ready)
        dropSessionGroup();
    if (ready) {
        applyCapabilities(ready->capabilities);
        ensureSceneEditing(ready->capabilities);
        ensureSessionGroup(ready->capabilities);
        ensureRecordingControls(ready->capabilities);
        if (!m_area && m_player) {
            ScenePlayerAreaInputs inputs;
            inputs.player = m_player.get();
            inputs.mediaServer = m_services.mediaServer.get();
            if (const auto &repo = m_services.server) {
                inputs.resolveUrl = [repo](std::string videoId) {
                    return repo->getVideoPlaybackUrl(std::move(videoId));
                };
            }
            inputs.multipleSources = ready->capabilities.hasMultipleVideoSources;
            inputs.architecture = m_architecture;
            inputs.gateway = m_gateway;
            inputs.changed = [this] {
                if (!m_closed)
                    Q_EMIT changed();
            };
            m_area = std::make_unique<ScenePlayerArea>(std::move(inputs));
        }
        const auto *scene = ready->selectedScene();
        if (m_importedStrip)
            m_importedStrip->setSelectedScene(scene ? std::optional(*scene) : std::nullopt);
        // The plain surface has no viewport intents of a session page: its picture is fitted
        // into the player area, aspect kept, whatever size its video has.
        if (m_videoSize)
            m_videoSize->setScaling(usesSessionPlayer() ? std::nullopt
                                                        : std::optional(ContentScaling::Fit));
        if (!usesSessionPlayer()) {
            ensureClampedFor(ready->capabilities.hasMultipleVideoSources ? scene : nullptr);
            if (m_area)
                m_area->showScene(scene);
        } else {
            // The session page moves the player between the session's videos; the controls
            // follow the whole player.
            ensureClampedFor(nullptr);
        }
        applyAudio();
    }
    if (m_containerMenu)
        m_containerMenu->refresh();
    Q_EMIT changed();
}

void SceneContainerPageController::applyCapabilities(const ContainerCapabilities &capabilities)
{
    if (m_appliedCapabilities == capabilities)
        return;
    m_appliedCapabilities = capabilities;
    if (!m_menu)
        return;
    m_menu->setRoot(containerMainMenu(capabilities));
    ++m_menuRebuilds;
}

bool SceneContainerPageController::sessionPageServicesRegistered() const
{
    // The box, camera and download watches are optional; the session page does without them.
    const auto &s = m_services;
    return s.sessionPages && s.notifications && s.mediaServer && s.setFavorite && s.watchSession &&
           s.settings && s.taggingFocus;
}

void SceneContainerPageController::ensureSessionGroup(const ContainerCapabilities &capabilities)
{
    const auto *session = m_ref.as<SessionContainerRef>();
    if (m_session || !session || !m_player ||
        !(capabilities.canTagLive || capabilities.showsRecordingControls) ||
        !sessionPageServicesRegistered())
        return;
    auto group = std::make_unique<SessionGroup>();
    group->isPlaying = std::make_unique<IsPlayingCubit>(*m_player);
    group->position = std::make_unique<PlayerPositionCubit>(*m_player);
    SessionPagePlayer player;
    player.player = m_player.get();
    player.isPlaying = group->isPlaying.get();
    player.position = group->position.get();
    player.userSeeks = m_player->userSeeks();
    auto *controller = m_player.get();
    player.archiveEndWithoutLiveSource = [controller] {
        return controller->archiveEndWithoutLiveSource();
    };
    // The session page and the camera previews follow the application's visibility of the
    // library that made the player; the group holds it until both have gone.
    if (const auto &library = m_services.players)
        group->lifecycle = library->lifecycle();
    player.lifecycle = group->lifecycle.get();
    group->bloc =
        m_services.sessionPages->create(session->entityId, session->sessionId, std::move(player));
    auto &bloc = *group->bloc;
    group->taggingFocus = std::make_unique<TaggingFocusChips>(bloc);
    connect(&bloc, &SessionPageBloc::stateChanged, this,
            &SceneContainerPageController::onSessionPageState);
    group->liveEdge = std::make_unique<LiveEdgeCubit>(m_player->durationStream(), *group->position,
                                                      bloc, m_player->showsLivestreamStream());
    const auto &online = m_services.online;
    const auto &settings = m_services.settings;
    ParallelVideoPreviews previews;
    previews.frames = m_services.previewFrames;
    previews.lifecycle = group->lifecycle;
    group->switcher = std::make_unique<ParallelVideoSwitcherController>(
        bloc, *group->position, *m_player, online.get(), settings.get(), std::move(previews));
    group->screen = std::make_unique<SessionMediaPlayerController>(
        bloc, *m_player, m_player->probeStream(), m_services.localDownloads);
    NoSourceRecordingServices noSource;
    noSource.page = &bloc;
    noSource.box = m_services.rights.box;
    noSource.permissions = m_services.rights.contexts;
    noSource.permissionService = m_services.rights.rules;
    noSource.signInAsBoxAdmin = m_services.signInAsBoxAdmin;
    // The dialog belongs to the session's recording row, which needs the box.
    if (noSource.box && capabilities.showsRecordingControls)
        noSource.openDialog = [this] {
            if (m_recordingControls)
                m_recordingControls->openDialog();
        };
    group->noSource =
        std::make_unique<NoSourceRecordingOffer>(session->entityId, std::move(noSource));
    // The bridges, outermost first. The session page can have chosen its first video already
    // (its watches answer at once while another page of the session is open): they start with
    // what it holds, so that first load reaches this page's player.
    constexpr auto start = BridgeStart::ApplyCurrent;
    group->commands = std::make_unique<ControllerSessionPlayerCommands>(*m_player);
    group->playbackIntents = std::make_unique<PlaybackIntentBridge>(
        bloc, group->commands.get(), playbackV2IntentDrivers(), nullptr, start);
    group->liveSource = std::make_unique<LiveSourceAvailabilityBridge>(bloc, group->commands.get());
    group->viewportIntents = std::make_unique<ViewportIntentBridge>(bloc, *m_viewport, start);
    group->menuState = std::make_unique<MenuStateBridge>(bloc, m_menu.get(), start);
    const auto notices = m_services.notices;
    group->archiveNotice = std::make_unique<ArchiveUpdatingNoticeBridge>(
        bloc, [notices] { return notices; },
        [] {
            return tr("The recording is still live. The local archive is being updated.")
                .toStdString();
        },
        start);
    if (m_sceneEditing) {
        SceneCreationFlowServices flow;
        flow.page = &bloc;
        flow.edits = m_sceneEditing.get();
        flow.player = m_player.get();
        flow.notifications = m_services.notifications.get();
        // The sport engine's event buttons give the dialog its events mode.
        flow.sportEngine = m_sportEngine.get();
        flow.createSessionAction = m_services.createAction;
        flow.auth = m_services.auth;
        group->sceneCreation = std::make_unique<SceneCreationFlow>(std::move(flow));
        SceneSeekBarControlServices controls;
        controls.page = &bloc;
        controls.edits = m_sceneEditing.get();
        controls.player = m_player.get();
        controls.flow = group->sceneCreation.get();
        const auto entityId = session->entityId;
        // Nothing restricts creating scenes without a permission context.
        controls.mayCreateScene = [rights = m_services.rights, entityId] {
            return mayInSession(rights, Permission::CreateSceneInSession, entityId);
        };
        // A box that connects brings its recorder into the answer.
        controls.box = m_services.rights.box;
        controls.permissions = m_services.rights.contexts;
        group->sceneControls = std::make_unique<SceneSeekBarControls>(std::move(controls));
    }
    SceneMenuServices menu;
    menu.page = &bloc;
    menu.edits = m_sceneEditing.get();
    menu.position = group->position.get();
    menu.menu = m_menu.get();
    const auto pageEntityId = session->entityId;
    menu.mayEditScene = [contexts = m_services.rights.contexts,
                         permissions = m_services.rights.rules, pageEntityId](const Scene &scene) {
        // Without a permission context nothing restricts the menus.
        if (!contexts || !permissions)
            return true;
        const SceneScope scope{pageEntityId, scene.ownerId, scene.visibility, scene.rosterSlotIds};
        return permissions->decide(contexts->current(), Permission::EditScene, scope).isAllowed();
    };
    menu.mayEditSessionActions = [rights = m_services.rights, pageEntityId] {
        return mayInSession(rights, Permission::EditSessionAction, pageEntityId);
    };
    menu.share = m_services.share;
    menu.account = [auth = m_services.auth]() -> std::optional<ServerAuthSession> {
        const auto state = auth ? auth->current() : std::nullopt;
        if (!state)
            return std::nullopt;
        return state->session;
    };
    menu.notices = [notices] { return notices; };
    if (const auto &rejected = m_services.rejected)
        menu.rejected = rejected->call();
    if (const auto &discard = m_services.discardRejected)
        menu.discardRejected = [discard](std::string documentId) {
            return discard->call(std::move(documentId));
        };
    // Putting a scene into a collection needs the right to use the team's collections; the
    // collections' use cases check it again.
    if (m_services.collections) {
        group->collections = m_services.collections(pageEntityId);
        menu.collections = group->collections.get();
        menu.mayUseCollections = [cubit = group->collections.get()] { return cubit->mayCreate(); };
    }
    // Session actions read their labels and athletes from the session's sport definition.
    menu.sportEngine = [this]() -> const SportEngineView * {
        return m_sportEngine ? m_sportEngine->view() : nullptr;
    };
    menu.roster = m_services.roster;
    menu.setField = m_services.setActionField;
    if (const auto &failures = m_services.failures)
        menu.showFailure = [failures](const Failure &failure) {
            failures->showFailureSnackBar(failure);
        };
    group->sceneMenu = std::make_unique<SceneMenuController>(std::move(menu));
    MediaMenuServices media;
    media.page = &bloc;
    media.position = group->position.get();
    media.box = m_services.rights.box;
    auto sessionRight =
        [contexts = m_services.rights.contexts, permissions = m_services.rights.rules,
         pageEntityId](Permission permission, const std::optional<std::string> &recorderId) {
            if (!contexts || !permissions)
                return true;
            return permissions
                ->decide(contexts->current(), permission, SessionScope{pageEntityId, recorderId})
                .isAllowed();
        };
    media.mayStartRecordings = [sessionRight](const std::optional<std::string> &recorderId) {
        return sessionRight(Permission::StartRecording, recorderId);
    };
    media.mayEditSession = [sessionRight](const std::optional<std::string> &recorderId) {
        return sessionRight(Permission::EditSession, recorderId);
    };
    media.stopRecording = m_services.stopRecording;
    if (const auto &dialogs = m_services.dialogs)
        media.confirmStop = [dialogs] { return dialogs->confirmStopRecording(); };
    media.notifications = m_services.notifications;
    media.watchUploadExcluded = m_services.watchUploadExcluded;
    media.setUploadExcluded = m_services.setUploadExcluded;
    media.notify = [notices](const std::string &text) {
        if (notices)
            AppNoticeMessenger(notices.get()).showSnackBar(text);
    };
    group->mediaMenu = std::make_unique<MediaMenuController>(std::move(media));
    m_session = std::move(group);
    followSeekBarOverlays();
    onSessionPageState();
}

void SceneContainerPageController::followSeekBarOverlays()
{
    const auto *session = m_ref.as<SessionContainerRef>();
    if (!m_session || !session)
        return;
    if (!m_seekBarOverlays) {
        m_seekBarOverlays = std::make_unique<SessionSeekBarOverlays>();
        // The controls made before the session page get the marks too; a new model would lose
        // the width the seek bar gave the one it was made with.
        if (m_controls) {
            m_controls->setOverlayItems(m_seekBarOverlays->items());
            m_controls->setDownloadedRanges(m_seekBarOverlays->ranges());
        }
    }
    // A pointer over an event's icon names it as its card in the scene list does.
    m_seekBarOverlays->setActionLabel(
        [menu = QPointer<SceneMenuController>(m_session->sceneMenu.get())](
            const SessionAction &action) {
            return menu ? menu->actionLabel(action) : std::string();
        });
    std::optional<Stream<Result<SessionDownloadProgress>>> progress;
    if (const auto &watch = m_services.downloadProgress)
        progress = watch->call(session->sessionId);
    m_seekBarOverlays->bind(*m_session->bloc, m_sceneEditing.get(), std::move(progress));
}

void SceneContainerPageController::ensureRecordingControls(
    const ContainerCapabilities &capabilities)
{
    const auto *session = m_ref.as<SessionContainerRef>();
    const auto box = m_services.rights.box;
    if (m_recordingControls || !session || !capabilities.showsRecordingControls || !box)
        return;
    const auto entityId = session->entityId;
    const auto sessionId = session->sessionId;
    auto makeDialog = [this, box, entityId, sessionId] {
        StartRecordingDialogServices services;
        services.box = box;
        services.startRecording = m_services.startRecording;
        services.stopRecording = m_services.stopRecording;
        services.permissions = m_services.rights.contexts;
        services.permissionService = m_services.rights.rules;
        if (const auto &titles = m_services.sessionTitles)
            services.sessionTitle = [titles](std::string id) {
                return titles->call(std::move(id));
            };
        if (const auto &budget = m_services.storageBudget) {
            services.refreshStorage = [this, budget] {
                m_tasks.start(budget->refreshNow("recording_preflight"));
            };
        }
        services.go = [this](std::string location) {
            if (m_navigate)
                m_navigate(location);
        };
        if (const auto &library = m_services.players)
            services.preview = library->createPlayer("StartRecordingPreview");
        services.viewport = std::make_unique<ViewController>();
        services.keepAwake = m_services.keepAwake;
        return std::make_unique<StartRecordingDialogController>(entityId, sessionId,
                                                                std::move(services));
    };
    auto makeBanners = [rights = m_services.rights, start = m_services.startRecording,
                        stop = m_services.stopRecording, notices = m_services.notices, box,
                        entityId, sessionId](std::function<QCoro::Task<bool>()> confirmStop) {
        RecordingDisruptionServices services;
        services.box = box;
        services.permissions = rights.contexts;
        services.permissionService = rights.rules;
        services.startRecording = start;
        services.stopRecording = stop;
        services.confirmStop = std::move(confirmStop);
        services.timers = qtTimerSource();
        services.now = [] { return std::chrono::system_clock::now(); };
        services.notices = notices.get();
        return std::make_unique<RecordingDisruptionBanners>(std::move(services), sessionId,
                                                            entityId, true);
    };
    m_recordingControls = std::make_unique<RecordingControlsModel>(
        box, sessionId, std::move(makeDialog), makeBanners);
}

TaggingFocusChips *SceneContainerPageController::taggingFocus() const
{
    return m_session ? m_session->taggingFocus.get() : nullptr;
}

SceneCreationFlow *SceneContainerPageController::sceneCreation() const
{
    return m_session ? m_session->sceneCreation.get() : nullptr;
}

SceneSeekBarControls *SceneContainerPageController::sceneControls() const
{
    return m_session ? m_session->sceneControls.get() : nullptr;
}

void SceneContainerPageController::ensureSceneEditing(const ContainerCapabilities &capabilities)
{
    const auto *session = m_ref.as<SessionContainerRef>();
    if (m_sceneEditing || !session || !(capabilities.canCreateScene || capabilities.canEditScene))
        return;
    if (!m_services.sceneEdits)
        return;
    m_sceneEditing = std::make_unique<SessionEventModificationBloc>(
        session->entityId, session->sessionId, *m_services.sceneEdits);
    connect(m_sceneEditing.get(), &SessionEventModificationBloc::stateChanged, this,
            &SceneContainerPageController::onSceneEditingState);
}

void SceneContainerPageController::onSceneEditingState()
{
    if (m_closed || !m_sceneEditing ||
        !std::holds_alternative<SessionEventDeletionRefused>(m_sceneEditing->state()))
        return;
    if (const auto &centre = m_services.notices)
        AppNoticeMessenger(centre.get())
            .showSnackBar(tr("Imported events can't be deleted.").toStdString());
}

void SceneContainerPageController::dropSessionGroup()
{
    if (!m_session)
        return;
    // The live tagging page lets go of the session page before it closes.
    dropLiveTagging();
    auto group = std::move(m_session);
    if (m_seekBarOverlays)
        m_seekBarOverlays->unbind();
    // The views let go of the live edge and the camera row first.
    Q_EMIT changed();
    group->close();
    onSessionPageState();
}

void SceneContainerPageController::onSessionPageState()
{
    // New period starts move the seek bar's period time while the position stands still.
    if (m_controls && !m_closed)
        m_controls->refreshTimeInfo();
    const auto mode = sessionMode();
    // Tactics mode needs the tactics boards feature.
    if (mode == QStringLiteral("tactics") && m_tactics && !tactics()) {
        leaveTactics();
        return;
    }
    if (mode == m_shownMode) {
        followLiveTagging();
        return;
    }
    m_shownMode = mode;
    followLiveTagging();
    Q_EMIT sessionModeChanged();
}

void SceneContainerPageController::dropLiveTagging()
{
    if (!m_liveTagging)
        return;
    m_permissionWatch.cancel();
    // The view still holds it until it sees the mode change; it goes on the next turn.
    m_liveTagging->dispose();
    m_liveTagging.release()->deleteLater();
}

void SceneContainerPageController::followLiveTagging()
{
    const bool tagging =
        !m_closed && m_session && m_sceneEditing && m_shownMode == QLatin1String("liveTagging");
    followMatchSetup(tagging);
    if (!tagging) {
        dropLiveTagging();
        return;
    }
    const auto entityId = m_session->bloc->entityId();
    const bool mayTag = canLiveTagInSession(m_services.rights, entityId);
    if (m_liveTagging) {
        m_liveTagging->setMayTag(mayTag);
        return;
    }
    LiveTaggingPageServices services;
    services.page = m_session->bloc.get();
    services.edits = m_sceneEditing.get();
    services.notices = m_services.notices.get();
    services.auth = m_services.auth;
    services.sportEngine = m_sportEngine.get();
    auto &controls = services.operatorControls;
    controls.create = m_services.createAction;
    controls.tombstone = m_services.tombstoneAction;
    controls.setField = m_services.setActionField;
    controls.notices = services.notices;
    if (const auto &failures = m_services.failures) {
        controls.showFailure = [failures](const Failure &failure) {
            failures->showFailureSnackBar(failure);
        };
    }
    // Without a roster service the athlete pickers offer the line-up players only.
    controls.roster = m_services.roster;
    m_liveTagging = std::make_unique<LiveTaggingPageController>(std::move(services), mayTag);
    // A withdrawn role is seen at once, not only with the session's next update.
    if (const auto &contexts = m_services.rights.contexts) {
        m_permissionWatch = contexts->watch().listen([this, entityId](const PermissionContext &) {
            if (m_liveTagging)
                m_liveTagging->setMayTag(canLiveTagInSession(m_services.rights, entityId));
        });
    }
}

void SceneContainerPageController::followMatchSetup(bool tagging)
{
    std::optional<MatchSetupSchema> schema;
    const auto *loaded =
        m_session ? std::get_if<SessionPageLoaded>(&m_session->bloc->state()) : nullptr;
    if (tagging && loaded)
        schema = matchSetupToShow(m_sportEngine.get(), m_matchStartedHere);
    auto create = m_services.createAction;
    if (!schema || !create) {
        dropMatchSetup();
        return;
    }
    // A set-up already shown stays with what was entered while the definition asks the same.
    if (m_matchSetup && m_matchSetup->cubit().state().schema == *schema)
        return;
    dropMatchSetup();
    MatchSetupLauncher::Services services;
    services.create = std::move(create);
    // Without a roster service the set-up's roster is empty.
    if (auto roster = m_services.roster)
        services.roster = EntityRosterCache::loader(std::move(roster));
    const auto sessionId = m_session->bloc->sessionId();
    const auto owner = liveEventOwnerId(m_services.auth.get(), sessionId);
    m_matchSetup = std::make_unique<MatchSetupLauncher>(
        std::move(services), std::move(*schema), m_session->bloc->entityId(), sessionId, owner);
    connect(m_matchSetup.get(), &MatchSetupLauncher::started, this, [this] {
        m_matchStartedHere = true;
        followLiveTagging();
    });
    Q_EMIT matchSetupChanged();
}

void SceneContainerPageController::dropMatchSetup()
{
    if (!m_matchSetup)
        return;
    m_matchSetup->close();
    // The view lets go of it when it sees the change; it goes on the next turn.
    m_matchSetup.release()->deleteLater();
    Q_EMIT matchSetupChanged();
}

QString SceneContainerPageController::sessionMode() const
{
    const auto *loaded =
        m_session ? std::get_if<SessionPageLoaded>(&m_session->bloc->state()) : nullptr;
    if (!loaded)
        return {};
    switch (loaded->mode) {
    case SessionPageMode::LiveTagging: return QStringLiteral("liveTagging");
    case SessionPageMode::Tactics: return QStringLiteral("tactics");
    case SessionPageMode::Media: break;
    }
    return QStringLiteral("media");
}

bool SceneContainerPageController::headerBackShown() const
{
    const auto mode = sessionMode();
    return mode != QLatin1String("liveTagging") && mode != QLatin1String("tactics");
}

bool SceneContainerPageController::tacticsDraftUnsaved() const
{
    // Any missing piece (no session page, another mode, no board) counts as saved.
    return sessionMode() == QLatin1String("tactics") && m_unsavedDraft && m_unsavedDraft();
}

bool SceneContainerPageController::backNavigationAllowed() const
{
    // A page that tags live keeps its user: leaving mid-match loses the tagging context.
    return !taggingHostShown() && !tacticsDraftUnsaved();
}

void SceneContainerPageController::openDataSettings()
{
    if (m_push)
        m_push("/settings/data");
}

void SceneContainerPageController::navigateBack()
{
    if (m_closed)
        return;
    if (backNavigationAllowed()) {
        Q_EMIT backAccepted();
        return;
    }
    if (!tacticsDraftUnsaved())
        return;
    if (const auto &centre = m_services.notices)
        AppNoticeMessenger(centre.get()).showSnackBar(tr("Unsaved changes").toStdString());
}

void SceneContainerPageController::answerBackGesture()
{
    if (m_closed)
        return;
    if (auto *menu = m_containerMenu ? m_containerMenu->sceneMenu() : nullptr;
        menu && menu->endEditing())
        return;
    navigateBack();
}

KeepAwake *SceneContainerPageController::keepAwake() const
{
    // The workspace's picture keeps the display awake while it shows.
    return m_services.keepAwake.get();
}

NoSourceRecordingOffer *SceneContainerPageController::noSourceOffer() const
{
    return m_session ? m_session->noSource.get() : nullptr;
}

SessionMediaPlayerController *SceneContainerPageController::sessionPlayer() const
{
    return m_session ? m_session->screen.get() : nullptr;
}

SessionPageBloc *SceneContainerPageController::sessionPage() const
{
    return m_session ? m_session->bloc.get() : nullptr;
}

LiveEdgeCubit *SceneContainerPageController::liveEdge() const
{
    return m_session ? m_session->liveEdge.get() : nullptr;
}

ParallelVideoSwitcherController *SceneContainerPageController::switcher() const
{
    return m_session ? m_session->switcher.get() : nullptr;
}

void SceneContainerPageController::ensureClampedFor(const ContainerScene *scene)
{
    const auto id = scene ? std::optional<std::string>(scene->id) : std::nullopt;
    if (m_controls && id == m_clampedSceneId)
        return;
    m_clampedSceneId = id;
    retireControls();
    if (m_player && scene && std::isfinite(scene->durationSeconds) && scene->durationSeconds > 0) {
        const auto window = sceneClipWindow(*scene);
        m_clamped = std::make_unique<ClampedZavroVideoPlayerController>(
            PlayerSceneClamp{window.start, window.length}, *m_player);
    }
    rebuildControls();
}

void SceneContainerPageController::retireControls()
{
    if (!m_controls && !m_clamped)
        return;
    // The views still hold the old controls until they see the change; both go on the next turn
    // of the loop, the controls before the clamped player they follow.
    RetiredControls retired;
    retired.clamped = std::move(m_clamped);
    retired.controls = std::move(m_controls);
    m_retired.push_back(std::move(retired));
    QTimer::singleShot(0, this, [this] { m_retired.clear(); });
}

void SceneContainerPageController::rebuildControls()
{
    if (!m_player)
        return;
    ZavroVideoPlayerController &driven =
        m_clamped ? static_cast<ZavroVideoPlayerController &>(*m_clamped) : *m_player;
    m_controls = std::make_unique<ZavroVideoPlayerControlModel>(driven, PlayerClock::system());
    if (m_importedStrip)
        m_importedStrip->setPlayer(&driven);
    // The session player counts the time from the period it falls in; the plain surface (no
    // session page) keeps the plain position.
    auto periodTime = [this](milliseconds position,
                             std::optional<system_clock::time_point> startTime) {
        const auto *bloc = sessionPage();
        const SessionPageState none = SessionPageInitial{};
        return QString::fromStdString(
            seekBarTimeMarkup(seekBarTimeInfo(position, startTime, bloc ? bloc->state() : none)));
    };
    m_controls->setTimeInfoBuilders(periodTime, periodTime);
    if (m_seekBarOverlays) {
        m_controls->setOverlayItems(m_seekBarOverlays->items());
        m_controls->setDownloadedRanges(m_seekBarOverlays->ranges());
    }
}

void SceneContainerPageController::applyAudio()
{
    bool enabled = true;
    if (const auto *session = m_ref.as<SessionContainerRef>()) {
        std::optional<bool> playerAudio;
        if (const auto *ready = std::get_if<SceneContainerReady>(&state()); ready && ready->header)
            playerAudio = ready->header->playerAudioEnabled;
        enabled = sessionAudioEnabledForViewer(session->entityId, permissionContext(), playerAudio);
    }
    if (enabled == m_audioEnabled && m_player)
        return;
    m_audioEnabled = enabled;
    if (m_player)
        m_tasks.start(m_player->setAudioEnabled(enabled));
}

QString SceneContainerPageController::videoGate() const
{
    const auto &permissions = m_services.rights.rules;
    const PermissionServiceImpl rules;
    const PermissionService &decider =
        permissions ? *permissions : static_cast<const PermissionService &>(rules);
    if (releasedVideoVisible(state(), decider, permissionContext()))
        return QStringLiteral("shown");
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    if (!ready || !ready->header)
        return QStringLiteral("unknown");
    return QStringLiteral("notReleased");
}

void SceneContainerPageController::showFailureDetails()
{
    const auto *screen = m_session ? m_session->screen.get() : nullptr;
    const auto &failures = m_services.failures;
    if (!screen || !screen->shownFailure() || !failures)
        return;
    m_tasks.start(showFailureDialogOf(failures, *screen->shownFailure()));
}

QCoro::Task<>
SceneContainerPageController::showFailureDialogOf(std::shared_ptr<FailurePresentation> failures,
                                                  Failure failure)
{
    // The answer ("Back" or dismissed) changes nothing here.
    auto shown = failures->showFailureDialog(std::move(failure));
    co_await std::move(shown);
}

ZavroVideoPlayerControllerImpl *SceneContainerPageController::currentPlayer() const
{
    return m_closed ? nullptr : m_player.get();
}

ZavroViewPortController *SceneContainerPageController::currentViewport() const
{
    return m_closed ? nullptr : m_viewport.get();
}

void SceneContainerPageController::watchCurrentPlayer(QObject *context,
                                                      std::function<void()> changed)
{
    // The player and the viewport live as long as the page; closing it tells the views to let go.
    connect(this, &SceneContainerPageController::changed, context, std::move(changed));
}

SceneContainerPageController::Status SceneContainerPageController::status() const
{
    if (std::holds_alternative<SceneContainerReady>(state()))
        return Status::Ready;
    if (std::holds_alternative<SceneContainerError>(state()))
        return Status::Error;
    return Status::Loading;
}

QString SceneContainerPageController::errorText() const
{
    const auto *error = std::get_if<SceneContainerError>(&state());
    if (!error)
        return {};
    if (error->failure.message() && !error->failure.message()->empty())
        return QString::fromStdString(*error->failure.message());
    return tr("Unknown error");
}

QString SceneContainerPageController::title() const
{
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    if (!ready || !ready->header)
        return {};
    const auto &header = *ready->header;
    // The sources name the containers that have no title of their own in German; the page words
    // those names in the user's language.
    if (m_ref.as<InboxScenesContainerRef>())
        return tr("Inbox");
    if (m_ref.as<MyScenesContainerRef>() && header.title.empty())
        return tr("My scenes");
    if (m_ref.isInboxScopedSession() &&
        header.title == ImportedSessionContainerSourceImpl::untitledTitle)
        return tr("Shared session");
    return QString::fromStdString(header.title);
}

QString SceneContainerPageController::subtitle() const
{
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    if (!ready || !ready->header)
        return {};
    const auto &header = *ready->header;
    if (header.sceneCount)
        return tr("%n scene(s)", nullptr, static_cast<int>(*header.sceneCount));
    if (m_ref.isInboxScopedSession() && header.creatorName && !header.creatorName->empty())
        return tr("From %1").arg(QString::fromStdString(*header.creatorName));
    return QString::fromStdString(header.subtitle);
}

bool SceneContainerPageController::usesSessionPlayer() const
{
    // Without a session page (other containers, or a session that neither tags live nor records)
    // the page plays the selected scene on the plain surface.
    return m_session != nullptr;
}

bool SceneContainerPageController::multipleSources() const
{
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    return ready && ready->capabilities.hasMultipleVideoSources;
}

bool SceneContainerPageController::taggingHostShown() const
{
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    return ready && isSession() && ready->capabilities.canTagLive;
}

bool SceneContainerPageController::releasedToPlayers() const
{
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    return ready && ready->header && ready->header->releasedToPlayers.value_or(false);
}

bool SceneContainerPageController::releaseBadgeShown() const
{
    return m_releaseBadge && !m_closed && m_releaseBadge->state();
}

QString SceneContainerPageController::selectedSceneId() const
{
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    if (!ready || !ready->selectedScene())
        return {};
    return QString::fromStdString(ready->selectedScene()->id);
}

QString SceneContainerPageController::controlKey() const
{
    const auto id = selectedSceneId();
    return QStringLiteral("container_player_control_") +
           (id.isEmpty() ? QStringLiteral("none") : id);
}

QVariantList SceneContainerPageController::scenes() const
{
    QVariantList rows;
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    if (!ready)
        return rows;
    const auto selected = selectedSceneId().toStdString();
    for (const auto &scene : ready->visibleScenes) {
        QVariantMap row;
        row.insert(QStringLiteral("sceneId"), QString::fromStdString(scene.id));
        row.insert(QStringLiteral("title"), QString::fromStdString(scene.title));
        row.insert(QStringLiteral("displayTitle"), QString::fromStdString(containerSceneTileTitle(
                                                       scene, tr("Scenes").toStdString())));
        row.insert(QStringLiteral("subtitle"),
                   QString::fromStdString(containerSceneTileSubtitle(scene)));
        row.insert(QStringLiteral("startText"),
                   QString::fromStdString(toMMSS(secondsAsMs(scene.startSeconds))));
        row.insert(QStringLiteral("durationText"),
                   QString::fromStdString(toMMSS(secondsAsMs(scene.durationSeconds))));
        row.insert(QStringLiteral("selected"), scene.id == selected);
        rows.push_back(row);
    }
    return rows;
}

bool SceneContainerPageController::hasHiddenTags() const
{
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    return ready && ready->hasHiddenTags;
}

bool SceneContainerPageController::hiddenScenesShown() const
{
    const auto *ready = std::get_if<SceneContainerReady>(&state());
    return ready && ready->hiddenScenesShown;
}

void SceneContainerPageController::toggleHiddenScenes()
{
    if (!m_closed)
        m_cubit->toggleHiddenScenes();
}

bool SceneContainerPageController::scenePlaybackFailed() const
{
    return !usesSessionPlayer() && m_area && m_area->preparationFailed();
}

bool SceneContainerPageController::canReplay() const
{
    if (m_session)
        return sessionEventOf(selectedSceneId().toStdString()) != nullptr;
    return m_area && m_area->canReplay();
}

void SceneContainerPageController::selectScene(const QString &sceneId)
{
    if (m_closed)
        return;
    const auto id = sceneId.toStdString();
    m_cubit->selectScene(id);
    // The session page seeks to the scene; selecting the selected one again would deselect it.
    const auto *loaded =
        m_session ? std::get_if<SessionPageLoaded>(&m_session->bloc->state()) : nullptr;
    if (loaded && loaded->selectedEvent != id) {
        if (const auto *event = sessionEventOf(id))
            m_session->bloc->add(SessionPageEventSelected{*event});
    }
}

void SceneContainerPageController::pauseWhileCovered()
{
    if (m_closed || !m_player)
        return;
    m_tasks.start(m_player->pause());
}

void SceneContainerPageController::replay()
{
    if (m_closed)
        return;
    if (!m_session) {
        if (m_area)
            m_area->replay();
        return;
    }
    if (const auto *event = sessionEventOf(selectedSceneId().toStdString()))
        m_session->bloc->add(SessionPageEventReplayRequested{*event});
}

const SessionEvent *SceneContainerPageController::sessionEventOf(const std::string &id) const
{
    const auto *loaded =
        m_session ? std::get_if<SessionPageLoaded>(&m_session->bloc->state()) : nullptr;
    if (!loaded || id.empty())
        return nullptr;
    for (const auto &event : loaded->session().events) {
        if (sessionEventUuid(event) == id)
            return &event;
    }
    return nullptr;
}

} // namespace zavro

#include "moc_scene_container_page_controller.cpp"
