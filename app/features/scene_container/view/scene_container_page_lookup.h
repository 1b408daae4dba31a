/*
 * Gathers the shared services of a scene container's workspace page into one struct by asking a
 * lookup object for them type by type. It is a template over that lookup, so one body serves both
 * a lookup that insists on a service and one that hands back an empty pointer. Order matters: the
 * page's own fields come first, because the later part copies several of them into the menu's
 * services and tests others before building the scene writes and the voice panel. Those two groups
 * are all-or-nothing, while the other fields are taken just as the lookup returns them.
 */
#pragma once

#include "app/features/scene_container/view/scene_container_page_services.h"
#include "app/features/session/session_page_factory.h"
#include "app/features/voice/active_voice_session_impl.h"
#include "app/features/voice/voice_engine_factory.h"
#include "app/features/voice/voice_panel_model.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/presentation/active_playback_registry.h"
#include "app/shared/presentation/presentation_service.h"
#include "app/shared/services/entity_roster_cache.h"
#include "app/shared/services/sport_engine_projector_runner.h"
#include "app/shared/settings/playback_architecture_selector.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/services/push/session_sync_channel_subscriber.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/recording_use_cases.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/collections/set_collection_visibility_use_case.h"
#include "domain/features/downloads/local_downloads_repository.h"
#include "domain/features/downloads/open_session_players.h"
#include "domain/features/downloads/session_download_container.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/downloads/storage_full_sheet.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/use_cases/create_scene_use_case.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/delete_event_use_case.h"
#include "domain/features/sessions/use_cases/session_flag_use_cases.h"
#include "domain/features/sessions/use_cases/set_scene_favorite_use_case.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"
#include "domain/features/sessions/use_cases/tombstone_session_action_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_tags_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_time_use_case.h"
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
#include "domain/features/tags/watch_tag_categories_use_case.h"
#include "domain/features/voice/active_voice_session.h"
#include "domain/features/voice/recorder_voice_transport.h"
#include "domain/models/tactics/tactics_board_repository.h"
#include "domain/notifications/notification_service.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/preview/video_preview_frame_repository.h"
#include "video_player/video_player_library.h"

#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"

namespace zavro {

/// The workspace page's services, each asked of `lookup` by its type: the App's locator,
/// which names a missing one, or a test's that leaves it empty. `locator` makes what is built
/// per page (the voice panel, the scene writes). Every field but the team's collections, which
/// the App adds.
template <typename Lookup>
SceneContainerPageServices sceneContainerPageServicesWith(ServiceLocator &locator, Lookup &lookup)
{
    SceneContainerPageServices s;
    // The template keyword is required because Lookup is a template parameter: without it the
    // compiler would read the angle bracket after get as a comparison. The result is stored
    // unchecked, so an empty pointer from the lookup simply leaves the field empty.
    s.players = lookup.template get<VideoPlayerLibrary>();
    s.gateway = lookup.template get<MediaServerPlaybackGateway>();
    s.architecture = lookup.template get<PlaybackArchitectureSelector>();
    s.mediaServer = lookup.template get<MediaServer>();
    s.server = lookup.template get<ServerRepo>();
    s.mirror = lookup.template get<ActivePlaybackRegistry>();
    s.keepAwake = lookup.template get<KeepAwake>();
    s.openPlayers = lookup.template get<OpenSessionPlayers>();
    s.previewFrames = lookup.template get<VideoPreviewFrameRepository>();
    s.localDownloads = lookup.template get<LocalDownloadsRepository>();
    s.downloadProgress = lookup.template get<WatchDownloadProgressUseCase>();
    s.storageBudget = lookup.template get<StorageBudgetRepository>();
    // Has to be set before the scene writes are considered below, since their condition tests this
    // field. Moved under that test, it would still be empty there, and scene editing would stay
    // off even with a full lookup.
    s.preferences = lookup.template get<KeyValueStore>();

    // The menu later receives this same pointer, as it does for tagDefinitions, notices, failures,
    // voice and downloadProgress. Filling one of them after the menu block would leave the page
    // with the service and the menu without it.
    s.features = lookup.template get<FeatureAvailabilityService>();
    s.tagDefinitions = lookup.template get<WatchSceneTagDefinitionsUseCase>();
    s.channels = lookup.template get<SessionSyncChannelSubscriber>();
    s.projector = lookup.template get<SportEngineProjectorRunner>();
    s.engineStates = lookup.template get<SportSessionEngineStateDao>();
    s.inbox = lookup.template get<InboxRepo>();
    // Asked for by the ActiveVoiceSession type, while the voice panel below asks separately for
    // ActiveVoiceSessionImpl. A lookup that knows just the first fills this field and still yields
    // no voice panel.
    s.voice = lookup.template get<ActiveVoiceSession>();
    // The three members of rights are filled one at a time and copied as a whole into the menu
    // later. The contexts and the rules are also conditions for the voice panel, so a lookup
    // without either one gives a menu with no panel; a missing box state does not have that
    // effect.
    s.rights.contexts = lookup.template get<PermissionContextSource>();
    s.rights.rules = lookup.template get<PermissionService>();
    s.rights.box = lookup.template get<ZavroBoxStateSource>();
    s.notices = lookup.template get<AppNoticeCenter>();
    s.failures = lookup.template get<FailurePresentation>();
    s.dialogs = lookup.template get<AppMessageDialogs>();
    s.auth = lookup.template get<AuthStateRepository>();

    s.sessionPages = lookup.template get<SessionPageFactory>();
    s.notifications = lookup.template get<NotificationService>();
    s.setFavorite = lookup.template get<SetSceneFavoriteUseCase>();
    s.watchSession = lookup.template get<WatchSessionUseCase>();
    s.settings = lookup.template get<SettingsRepo>();
    s.taggingFocus = lookup.template get<TaggingFocusRepository>();
    s.online = lookup.template get<OnlineStateRepository>();

    s.documents = lookup.template get<CrdtDocumentRepository>();
    s.tacticsDrafts = lookup.template get<TacticsBoardDraftDao>();
    s.materializer = lookup.template get<CrdtMaterializer>();
    s.tacticsBoards = lookup.template get<TacticsBoardRepository>();

    // Kept as a service of its own and also the first condition for sceneEdits. The lookups in
    // that condition only prove that the writes are available, and their results are dropped: the
    // bundle itself is built from the locator, which therefore has to know them too. The chain
    // stops at the first empty answer, so with a lookup that has no CreateSessionActionUseCase the
    // locator is not asked at all and sceneEdits stays without a value.
    s.createAction = lookup.template get<CreateSessionActionUseCase>();
    // The writes go together: a page edits scenes only with all of them.
    if (s.createAction && lookup.template get<DeleteEventUseCase>() &&
        lookup.template get<CreateSceneUseCase>() &&
        lookup.template get<UpdateSceneTagsUseCase>() &&
        lookup.template get<UpdateSceneNameUseCase>() &&
        lookup.template get<UpdateSceneTimeUseCase>() && s.preferences)
        s.sceneEdits = SessionEventModificationServices::fromLocator(locator);
    // From here the fields stand alone again: an empty one changes nothing about sceneEdits, so a
    // page can have scene edits and yet be unable to remove an action, or the reverse.
    s.tombstoneAction = lookup.template get<TombstoneSessionActionUseCase>();
    s.setActionField = lookup.template get<SetSessionActionMetadataFieldUseCase>();
    s.roster = lookup.template get<EntityRosterCache>();
    s.share = lookup.template get<CreateShareLinkUseCase>();
    s.rejected = lookup.template get<WatchPermissionRejectedDocumentsUseCase>();
    s.discardRejected = lookup.template get<DiscardRejectedLocalDocumentUseCase>();

    s.startRecording = lookup.template get<StartRecordingUseCase>();
    s.stopRecording = lookup.template get<StopRecordingUseCase>();
    s.sessionTitles = lookup.template get<WatchSessionTitleUseCase>();
    s.watchUploadExcluded = lookup.template get<WatchSessionUploadExcludedUseCase>();
    s.setUploadExcluded = lookup.template get<SetSessionUploadExcludedUseCase>();

    // A reference, so the assignments below land in the struct that is returned. A plain copy
    // would be filled and then thrown away.
    auto &menu = s.menu;
    // Copies the rights as they are at this point, so contexts, rules and box must already be set.
    // A later change to the page's rights would not reach the menu's.
    menu.rights = s.rights;
    menu.features = s.features;
    menu.presentation = lookup.template get<PresentationService>();
    menu.sessionAccess = lookup.template get<SetSessionPlayerAccessUseCase>();
    menu.sessionAudio = lookup.template get<SetSessionPlayerAudioUseCase>();
    menu.collectionVisibility = lookup.template get<SetCollectionVisibilityUseCase>();
    menu.notices = s.notices;
    menu.failures = s.failures;
    menu.voice = s.voice;
    // Initialised by position, so the order here must follow the member order of
    // VoicePanelServices. The last three come from fields filled above. The factory below captures
    // the whole bundle by value and creates a new model on each call; when one service is empty,
    // menu.voicePanel stays an empty function, which has to be tested before it is called.
    VoicePanelServices voicePanel{lookup.template get<RecorderVoiceTransport>(),
                                  lookup.template get<ActiveVoiceSessionImpl>(),
                                  lookup.template get<VoiceMediaAvailability>(),
                                  s.rights.contexts,
                                  s.rights.rules,
                                  s.auth};
    // The voice panel goes with all of its services.
    if (voicePanel.transport && voicePanel.session && voicePanel.media && voicePanel.contexts &&
        voicePanel.permissions && voicePanel.auth)
        menu.voicePanel = [voicePanel] { return std::make_unique<VoicePanelModel>(voicePanel); };
    menu.tagDefinitions = s.tagDefinitions;
    menu.tagCategories = lookup.template get<WatchTagCategoriesUseCase>();
    menu.downloadProgress = s.downloadProgress;
    menu.downloads = lookup.template get<SessionDownloadContainerFactory>();
    menu.storageFull = lookup.template get<StorageFullSheet>();
    // The menu holds copies, and the panel factory captured its own bundle, so neither refers back
    // to this local struct or to the lookup after the return.
    return s;
}

} // namespace zavro
