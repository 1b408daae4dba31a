/*
 * Assembles the objects behind a session's workspace page from a container reference and a bundle
 * of shared services. Most parts are optional: where the container is no session, a capability is
 * absent or a needed service is not there, the method concerned returns null or an empty result
 * and the page goes without that part. The session group is the centre: the player's cubits come
 * first, then the page bloc that reads them, then the bridges, controls and menus that point at
 * the bloc. The parts are linked by raw pointers, so the order of creation matters. Permission
 * callbacks ask at the time of the call, so they follow the current rights.
 */
#include "app/features/scene_container/view/workspace_page_builder.h"

#include "app/features/collection/collection_list_cubit.h"
#include "app/features/match_setup/match_setup_cubit.h"
#include "app/features/match_setup/view/match_setup_launcher.h"
#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/scene_container/view/menu/media_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/recording_controls_model.h"
#include "app/features/scene_container/view/scene_creation_flow.h"
#include "app/features/scene_container/view/scene_seek_bar_controls.h"
#include "app/features/scene_container/view/start_recording_dialog_controller.h"
#include "app/features/scene_container/view/workspace_session_group.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/intent_bridges.h"
#include "app/features/session/live_edge_cubit.h"
#include "app/features/session/playback_v2_intent_driver.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/session_page_factory.h"
#include "app/features/session/view/live_tagging_page_controller.h"
#include "app/features/session/view/no_source_recording_offer.h"
#include "app/features/session/view/parallel_video_switcher_controller.h"
#include "app/features/session/view/session_media_player_controller.h"
#include "app/features/session/view/tagging_focus_chips.h"
#include "app/features/session/view/widgets/live_tagging_events_digest.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/tactics/tactics_board_cubit.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/services/entity_roster_cache.h"
#include "app/shared/views/gates/feature_gate.h"
#include "app/shared/views/recording/recording_disruption_banners.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/box/recording_use_cases.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/downloads/local_downloads_repository.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/session_flag_use_cases.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"
#include "domain/features/sessions/use_cases/tombstone_session_action_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_title_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_upload_excluded_use_case.h"
#include "domain/features/settings/feature_availability_service.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sharing/share_scene_payload.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/models/tactics/tactics_board_repository.h"
#include "domain/notifications/notification_service.h"
#include "panzoomer/controller/view_controller.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/preview/video_preview_frame_repository.h"
#include "video_player/video_player_library.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"

#include <QCoreApplication>

namespace zavro {

// The callbacks made below copy the services and ids they use and none captures the builder, so
// they don't depend on its lifetime. Keep it so when adding one: capture the service, not `this`.
WorkspacePageBuilder::WorkspacePageBuilder(SceneContainerRef ref,
                                           SceneContainerPageServices services)
    : m_ref(std::move(ref)), m_services(std::move(services))
{}

// The engine's state is stored per session, so a container of another kind gets no engine, and
// neither does a page without the state store.
std::unique_ptr<SportEngineCubit> WorkspacePageBuilder::makeSportEngine() const
{
    const auto *session = m_ref.as<SessionContainerRef>();
    const auto &states = m_services.engineStates;
    if (!session || !states)
        return nullptr;
    return std::make_unique<SportEngineCubit>(*states, session->sessionId);
}

// All or nothing: the cubit takes the four stores by reference, so a single one that is absent
// leaves both `board` and `gate` empty. A caller has to check for that before using either.
WorkspaceTactics WorkspacePageBuilder::makeTactics() const
{
    const auto *session = m_ref.as<SessionContainerRef>();
    const auto &documents = m_services.documents;
    const auto &drafts = m_services.tacticsDrafts;
    const auto &materializer = m_services.materializer;
    const auto &boards = m_services.tacticsBoards;
    if (!session || !documents || !drafts || !materializer || !boards)
        return {};
    TacticsBoardCubitSeams seams;
    const std::string entityId = m_ref.entityId();
    // Runs at each question instead of being answered once here, so a change of the permission
    // context counts without a new cubit. If either the context source or the rules are absent,
    // the answer is yes.
    seams.mayEdit = [contexts = m_services.rights.contexts, service = m_services.rights.rules,
                     entityId] {
        if (!contexts || !service)
            return true;
        return service
            ->decide(contexts->current(), Permission::ViewTacticsBoards,
                     SessionScope{entityId, std::nullopt})
            .isAllowed();
    };
    // The reason of the failure is not passed on: the user sees the same text for whatever went
    // wrong. Without a notice centre the failure shows nothing here.
    seams.onWriteFailure = [centre = m_services.notices](const Failure &) {
        if (centre)
            AppNoticeMessenger(centre.get())
                .showSnackBar(QCoreApplication::translate("zavro::WorkspacePageBuilder",
                                                          "The tactics board could not be saved.")
                                  .toStdString());
    };
    // The services live for the process; the cubit goes with the page.
    WorkspaceTactics tactics;
    // `seams` is moved into the cubit, so both callbacks have to be set before this.
    tactics.board =
        std::make_unique<TacticsBoardCubit>(*documents, *drafts, entityId, *materializer, *boards,
                                            session->sessionId, std::move(seams));
    tactics.gate = std::make_unique<FeatureGate>(m_services.features, AppFeature::TacticsBoards);
    return tactics;
}

// One of the two capabilities is enough. With `canCreateScene` false and `canEditScene` true the
// bloc is still built, so its existence doesn't prove that the user may create scenes; that has to
// be asked separately.
std::unique_ptr<SessionEventModificationBloc>
WorkspacePageBuilder::makeSceneEditing(const ContainerCapabilities &capabilities) const
{
    const auto *session = m_ref.as<SessionContainerRef>();
    if (!session || !(capabilities.canCreateScene || capabilities.canEditScene))
        return nullptr;
    if (!m_services.sceneEdits)
        return nullptr;
    return std::make_unique<SessionEventModificationBloc>(session->entityId, session->sessionId,
                                                          *m_services.sceneEdits);
}

// The gate of `makeSessionGroup()`, which calls `sessionPages` without a check of its own. A
// service that becomes indispensable to the group belongs in this list; one that may be absent
// needs a null check where it is used instead.
bool WorkspacePageBuilder::sessionPageServicesRegistered() const
{
    // The box, camera and download watches are optional; the session page does without them.
    const auto &s = m_services;
    return s.sessionPages && s.notifications && s.mediaServer && s.setFavorite && s.watchSession &&
           s.settings && s.taggingFocus;
}

// Fills the group from the inside out, because later members hold pointers or references to
// earlier ones. Null comes back without a session, a player or the required services, and also
// when the page neither tags live nor shows recording controls. A page with `canTagLive` false and
// `showsRecordingControls` true does get a group.
std::unique_ptr<WorkspaceSessionGroup>
WorkspacePageBuilder::makeSessionGroup(const ContainerCapabilities &capabilities,
                                       WorkspaceSessionGroupInputs inputs) const
{
    const auto *session = m_ref.as<SessionContainerRef>();
    auto *player = inputs.player;
    if (!session || !player || !(capabilities.canTagLive || capabilities.showsRecordingControls) ||
        !sessionPageServicesRegistered())
        return nullptr;
    auto group = std::make_unique<WorkspaceSessionGroup>();
    // These two have to exist before the page bloc: it receives raw pointers to them through
    // `pagePlayer`, while the group keeps the ownership. The seek bar, the switcher and the menus
    // later share the same position cubit.
    group->isPlaying = std::make_unique<IsPlayingCubit>(*player);
    group->position = std::make_unique<PlayerPositionCubit>(*player);
    SessionPagePlayer pagePlayer;
    pagePlayer.player = player;
    pagePlayer.isPlaying = group->isPlaying.get();
    pagePlayer.position = group->position.get();
    pagePlayer.userSeeks = player->userSeeks();
    // Holds the bare player pointer, so it must not be called once the player is gone. The group
    // borrows the player and doesn't own it.
    pagePlayer.archiveEndWithoutLiveSource = [player] {
        return player->archiveEndWithoutLiveSource();
    };
    // The session page and the camera previews follow the application's visibility of the
    // library that made the player; the group holds it until both have gone.
    if (const auto &library = m_services.players)
        group->lifecycle = library->lifecycle();
    pagePlayer.lifecycle = group->lifecycle.get();
    // `pagePlayer` is moved from here on. What the later parts need of it is taken from `player`
    // and the group again.
    group->bloc = m_services.sessionPages->create(session->entityId, session->sessionId,
                                                  std::move(pagePlayer));
    auto &bloc = *group->bloc;
    group->taggingFocus = std::make_unique<TaggingFocusChips>(bloc);
    // Tied to `inputs.context`: the connection ends when that object is destroyed, even if the
    // bloc lives on. States the bloc reported while it was being created came before this
    // connection and don't reach `pageStateChanged`.
    QObject::connect(&bloc, &SessionPageBloc::stateChanged, inputs.context,
                     inputs.pageStateChanged);
    group->liveEdge = std::make_unique<LiveEdgeCubit>(player->durationStream(), *group->position,
                                                      bloc, player->showsLivestreamStream());
    ParallelVideoPreviews previews;
    // The previews share ownership of the lifecycle, whereas the bloc above has only a raw pointer
    // to it.
    previews.frames = m_services.previewFrames;
    previews.lifecycle = group->lifecycle;
    // The online state is not among the services checked at the top, so the switcher may be handed
    // null for it. The settings are checked there.
    group->switcher = std::make_unique<ParallelVideoSwitcherController>(
        bloc, *group->position, *player, m_services.online.get(), m_services.settings.get(),
        std::move(previews));
    group->screen = std::make_unique<SessionMediaPlayerController>(
        bloc, *player, player->probeStream(), m_services.localDownloads);
    NoSourceRecordingServices noSource;
    noSource.page = &bloc;
    noSource.box = m_services.rights.box;
    noSource.permissions = m_services.rights.contexts;
    noSource.permissionService = m_services.rights.rules;
    noSource.signInAsBoxAdmin = m_services.signInAsBoxAdmin;
    // The dialog belongs to the session's recording row, which needs the box.
    if (noSource.box && capabilities.showsRecordingControls)
        noSource.openDialog = inputs.openRecordingDialog;
    group->noSource =
        std::make_unique<NoSourceRecordingOffer>(session->entityId, std::move(noSource));
    // The bridges, outermost first. The session page can have chosen its first video already
    // (its watches answer at once while another page of the session is open): they start with
    // what it holds, so that first load reaches this page's player.
    constexpr auto start = BridgeStart::ApplyCurrent;
    // Comes before the two bridges that send their commands to the player through it, since both
    // keep the raw pointer they are given.
    group->commands = std::make_unique<ControllerSessionPlayerCommands>(*player);
    group->playbackIntents = std::make_unique<PlaybackIntentBridge>(
        bloc, group->commands.get(), playbackV2IntentDrivers(), nullptr, start);
    group->liveSource = std::make_unique<LiveSourceAvailabilityBridge>(bloc, group->commands.get());
    // `inputs.viewport` is dereferenced without a check, so a caller that passes a player has to
    // pass its viewport too.
    group->viewportIntents = std::make_unique<ViewportIntentBridge>(bloc, *inputs.viewport, start);
    group->menuState = std::make_unique<MenuStateBridge>(bloc, inputs.menu, start);
    const auto notices = m_services.notices;
    // The notice centre is handed over as a getter that may return null. The text is a function as
    // well, so it is translated when the notice is due and not when the page is built.
    group->archiveNotice = std::make_unique<ArchiveUpdatingNoticeBridge>(
        bloc, [notices] { return notices; },
        [] {
            return QCoreApplication::translate(
                       "zavro::WorkspacePageBuilder",
                       "The recording is still live. The local archive is being updated.")
                .toStdString();
        },
        start);
    // Without `edits` the group has neither a creation flow nor seek bar controls, so users of the
    // group must expect both to be null. The menus are still made, with a null `edits`.
    if (auto *edits = inputs.edits) {
        SceneCreationFlowServices flow;
        flow.page = &bloc;
        flow.edits = edits;
        flow.player = player;
        flow.notifications = m_services.notifications.get();
        // The sport engine's event buttons give the dialog its events mode.
        flow.sportEngine = inputs.sportEngine;
        flow.createSessionAction = m_services.createAction;
        flow.auth = m_services.auth;
        // Has to precede the seek bar controls, which get a raw pointer to this flow.
        group->sceneCreation = std::make_unique<SceneCreationFlow>(std::move(flow));
        SceneSeekBarControlServices controls;
        controls.page = &bloc;
        controls.edits = edits;
        controls.player = player;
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
    // Last, because the menus read the bloc and the position cubit out of the group.
    makeMenus(*group, inputs);
    return group;
}

// Relies on the checks of `makeSessionGroup()`: the container is dereferenced as a session
// unchecked, and the group must already hold its bloc and position. The menus it makes, and the
// collections cubit behind one of them, are stored in the group.
void WorkspacePageBuilder::makeMenus(WorkspaceSessionGroup &group,
                                     const WorkspaceSessionGroupInputs &inputs) const
{
    const auto pageEntityId = m_ref.as<SessionContainerRef>()->entityId;
    const auto notices = m_services.notices;
    SceneMenuServices menu;
    menu.page = group.bloc.get();
    menu.edits = inputs.edits;
    menu.position = group.position.get();
    menu.menu = inputs.menu;
    // Asked per scene, since owner, visibility and roster slots go into the scope: on the same
    // page one scene may be editable and the next not. The entity is the page's and is not read
    // from the scene.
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
    // Reads the account when asked, so signing in or out while the page is open is seen. Having no
    // auth repository and having no current state give the same empty answer.
    menu.account = [auth = m_services.auth]() -> std::optional<ServerAuthSession> {
        const auto state = auth ? auth->current() : std::nullopt;
        if (!state)
            return std::nullopt;
        return state->session;
    };
    menu.notices = [notices] { return notices; };
    // The watch is opened once, here, and handed over as a value. Discarding is a callback
    // instead, because it needs the document's id at the time of the call.
    if (const auto &rejected = m_services.rejected)
        menu.rejected = rejected->call();
    if (const auto &discard = m_services.discardRejected)
        menu.discardRejected = [discard](std::string documentId) {
            return discard->call(std::move(documentId));
        };
    // Putting a scene into a collection needs the right to use the team's collections; the
    // collections' use cases check it again.
    if (m_services.collections) {
        // The cubit goes into the group first, because the menu and the lambda below keep only raw
        // pointers to it. The factory has to return an object: `mayCreate()` is called on it
        // without a null check.
        group.collections = m_services.collections(pageEntityId);
        menu.collections = group.collections.get();
        menu.mayUseCollections = [cubit = group.collections.get()] { return cubit->mayCreate(); };
    }
    // Session actions read their labels and athletes from the session's sport definition.
    menu.sportEngine = [engine = inputs.sportEngine]() -> const SportEngineView * {
        return engine ? engine->view() : nullptr;
    };
    menu.roster = m_services.roster;
    menu.setField = m_services.setActionField;
    if (const auto &failures = m_services.failures)
        menu.showFailure = [failures](const Failure &failure) {
            failures->showFailureSnackBar(failure);
        };
    group.sceneMenu = std::make_unique<SceneMenuController>(std::move(menu));
    MediaMenuServices media;
    media.page = group.bloc.get();
    media.position = group.position.get();
    media.box = m_services.rights.box;
    // The shared rule behind the two session rights below; each takes its own copy. The recorder's
    // id is part of the scope, so the answer can depend on which recorder is meant, and the caller
    // passes none when there is no recorder to name. If the context source or the rules are
    // absent, it allows.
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
    // Set only when there are dialogs to ask with; otherwise `confirmStop` stays empty.
    if (const auto &dialogs = m_services.dialogs)
        media.confirmStop = [dialogs] { return dialogs->confirmStopRecording(); };
    media.notifications = m_services.notifications;
    media.watchUploadExcluded = m_services.watchUploadExcluded;
    media.setUploadExcluded = m_services.setUploadExcluded;
    // Drops the text when there is no notice centre, so the menu can call it without checking.
    media.notify = [notices](const std::string &text) {
        if (notices)
            AppNoticeMessenger(notices.get()).showSnackBar(text);
    };
    group.mediaMenu = std::make_unique<MediaMenuController>(std::move(media));
}

// Makes a model that is given two factories, one for the start dialog and one for the disruption
// banners; neither is run in this method. Null comes back when the container is no session, the
// capability is absent or there is no box.
std::unique_ptr<RecordingControlsModel>
WorkspacePageBuilder::makeRecordingControls(const ContainerCapabilities &capabilities,
                                            std::function<void(const std::string &)> go,
                                            TaskSet &tasks) const
{
    const auto *session = m_ref.as<SessionContainerRef>();
    const auto box = m_services.rights.box;
    if (!session || !capabilities.showsRecordingControls || !box)
        return nullptr;
    const auto entityId = session->entityId;
    const auto sessionId = session->sessionId;
    // `tasks` is captured by reference while the rest is copied. The task set must therefore
    // outlive the model and any dialog made by this factory, or a storage refresh would use a dead
    // object.
    auto makeDialog = [start = m_services.startRecording, stop = m_services.stopRecording,
                       rights = m_services.rights, titles = m_services.sessionTitles,
                       budget = m_services.storageBudget, players = m_services.players,
                       keepAwake = m_services.keepAwake, go = std::move(go), &tasks, box, entityId,
                       sessionId] {
        // Filled afresh at each call, since the preview player and the viewport have a single
        // owner and move into the dialog. Two dialogs in a row thus never share a player.
        StartRecordingDialogServices services;
        services.box = box;
        services.startRecording = start;
        services.stopRecording = stop;
        services.permissions = rights.contexts;
        services.permissionService = rights.rules;
        if (titles)
            services.sessionTitle = [titles](std::string id) {
                return titles->call(std::move(id));
            };
        if (budget) {
            // Runs in the caller's task set and not in the dialog's own, so closing the dialog
            // doesn't cancel a refresh that is under way.
            services.refreshStorage = [&tasks, budget] {
                tasks.start(budget->refreshNow("recording_preflight"));
            };
        }
        services.go = [go](std::string location) { go(location); };
        if (players)
            services.preview = players->createPlayer("StartRecordingPreview");
        services.viewport = std::make_unique<ViewController>();
        services.keepAwake = keepAwake;
        return std::make_unique<StartRecordingDialogController>(entityId, sessionId,
                                                                std::move(services));
    };
    // The question put before a stop comes from whoever calls the factory; the rest is fixed here.
    // Permissions, use cases and box are the ones the dialog gets, so both work on the same
    // recorder and under the same rights.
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
        // The clock is passed as a function so that the banners can read the time whenever they
        // need it.
        services.now = [] { return std::chrono::system_clock::now(); };
        // The banners get a raw pointer. The copy captured by the lambda keeps the notice centre
        // alive only as long as the lambda itself exists.
        services.notices = notices.get();
        return std::make_unique<RecordingDisruptionBanners>(std::move(services), sessionId,
                                                            entityId, true);
    };
    return std::make_unique<RecordingControlsModel>(box, sessionId, std::move(makeDialog),
                                                    makeBanners);
}

// `page` and `edits` are handed on as pointers, so both must outlive the controller. They are
// references because tagging can't do without them, whereas `sportEngine` may be null. `mayTag` is
// decided by the caller and only passed through.
std::unique_ptr<LiveTaggingPageController>
WorkspacePageBuilder::makeLiveTagging(SessionPageBloc &page, SessionEventModificationBloc &edits,
                                      SportEngineCubit *sportEngine, bool mayTag) const
{
    LiveTaggingPageServices services;
    services.page = &page;
    services.edits = &edits;
    services.notices = m_services.notices.get();
    services.auth = m_services.auth;
    services.sportEngine = sportEngine;
    // An alias into `services`, not a copy: what is set through it travels with the move at the
    // end, so it has to be filled before that.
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
    return std::make_unique<LiveTaggingPageController>(std::move(services), mayTag);
}

// Takes the entity and the session from `page` and not from the container reference, so the
// launcher belongs to the session that page shows. Without the use case that creates session
// actions there is nothing to write with, and the result is null.
std::unique_ptr<MatchSetupLauncher>
WorkspacePageBuilder::makeMatchSetup(MatchSetupSchema schema, const SessionPageBloc &page) const
{
    auto create = m_services.createAction;
    if (!create)
        return nullptr;
    MatchSetupLauncher::Services services;
    services.create = std::move(create);
    // Without a roster service the set-up's roster is empty.
    if (auto roster = m_services.roster)
        services.roster = EntityRosterCache::loader(std::move(roster));
    const auto sessionId = page.sessionId();
    // Worked out once, when the launcher is built. An account that changes afterwards doesn't
    // alter the owner this launcher was given.
    const auto owner = liveEventOwnerId(m_services.auth.get(), sessionId);
    return std::make_unique<MatchSetupLauncher>(std::move(services), std::move(schema),
                                                page.entityId(), sessionId, owner);
}

} // namespace zavro
