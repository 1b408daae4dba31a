#pragma once

#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/view/widgets/live_tagging_permission.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ActivePlaybackRegistry;
class ActiveVoiceSession;
class AppMessageDialogs;
class AppNoticeCenter;
class AuthStateRepository;
class CollectionListCubit;
class CreateSessionActionUseCase;
class CreateShareLinkUseCase;
class CrdtDocumentRepository;
class CrdtMaterializer;
class DiscardRejectedLocalDocumentUseCase;
class EntityRosterCache;
class FailurePresentation;
class FeatureAvailabilityService;
class InboxRepo;
class KeepAwake;
class KeyValueStore;
class LocalDownloadsRepository;
class MediaServer;
class MediaServerPlaybackGateway;
class NotificationService;
class OnlineStateRepository;
class OpenSessionPlayers;
class PlaybackArchitectureSelector;
class ServerRepo;
class SessionPageFactory;
class SessionSyncChannelSubscriber;
class SetSceneFavoriteUseCase;
class SetSessionActionMetadataFieldUseCase;
class SetSessionUploadExcludedUseCase;
class SettingsRepo;
class SportEngineProjectorRunner;
class SportSessionEngineStateDao;
class StartRecordingUseCase;
class StopRecordingUseCase;
class StorageBudgetRepository;
class TacticsBoardDraftDao;
class TacticsBoardRepository;
class TaggingFocusRepository;
class TombstoneSessionActionUseCase;
class VideoPlayerLibrary;
class VideoPreviewFrameRepository;
class WatchDownloadProgressUseCase;
class WatchPermissionRejectedDocumentsUseCase;
class WatchSceneTagDefinitionsUseCase;
class WatchSessionTitleUseCase;
class WatchSessionUploadExcludedUseCase;
class WatchSessionUseCase;
class ZavroBoxStateSource;

/// Everything the workspace page of a scene container reads, handed over when the page opens.
/// The App fills every field (`sceneContainerPageServicesFrom`); a test may leave fields empty,
/// and the page then goes without what they feed (no player without a library, no session page
/// without its services, no rights restricting anything without a permission context).
struct SceneContainerPageServices
{
    // The picture: its player, where it plays from, and who follows it.
    std::shared_ptr<VideoPlayerLibrary> players;
    std::shared_ptr<MediaServerPlaybackGateway> gateway;
    std::shared_ptr<PlaybackArchitectureSelector> architecture;
    std::shared_ptr<MediaServer> mediaServer;
    std::shared_ptr<ServerRepo> server;
    std::shared_ptr<ActivePlaybackRegistry> mirror;
    std::shared_ptr<KeepAwake> keepAwake;
    std::shared_ptr<OpenSessionPlayers> openPlayers;
    std::shared_ptr<VideoPreviewFrameRepository> previewFrames;
    std::shared_ptr<LocalDownloadsRepository> localDownloads;
    std::shared_ptr<WatchDownloadProgressUseCase> downloadProgress;
    std::shared_ptr<StorageBudgetRepository> storageBudget;
    /// The App's preferences (the side bars' widths).
    std::shared_ptr<KeyValueStore> preferences;

    // The container and the open session.
    std::shared_ptr<FeatureAvailabilityService> features;
    std::shared_ptr<WatchSceneTagDefinitionsUseCase> tagDefinitions;
    std::shared_ptr<SessionSyncChannelSubscriber> channels;
    std::shared_ptr<SportEngineProjectorRunner> projector;
    std::shared_ptr<SportSessionEngineStateDao> engineStates;
    std::shared_ptr<InboxRepo> inbox;
    std::shared_ptr<ActiveVoiceSession> voice;
    SessionRights rights;
    std::shared_ptr<AppNoticeCenter> notices;
    std::shared_ptr<FailurePresentation> failures;
    std::shared_ptr<AppMessageDialogs> dialogs;
    std::shared_ptr<AuthStateRepository> auth;

    // The session page and what it is made of.
    std::shared_ptr<SessionPageFactory> sessionPages;
    std::shared_ptr<NotificationService> notifications;
    std::shared_ptr<SetSceneFavoriteUseCase> setFavorite;
    std::shared_ptr<WatchSessionUseCase> watchSession;
    std::shared_ptr<SettingsRepo> settings;
    std::shared_ptr<TaggingFocusRepository> taggingFocus;
    std::shared_ptr<OnlineStateRepository> online;

    // The tactics boards.
    std::shared_ptr<CrdtDocumentRepository> documents;
    std::shared_ptr<TacticsBoardDraftDao> tacticsDrafts;
    std::shared_ptr<CrdtMaterializer> materializer;
    std::shared_ptr<TacticsBoardRepository> tacticsBoards;

    // Scene edits, session actions and the scene menu.
    /// The scene and event writes; none when one of them is missing.
    std::optional<SessionEventModificationServices> sceneEdits;
    std::shared_ptr<CreateSessionActionUseCase> createAction;
    std::shared_ptr<TombstoneSessionActionUseCase> tombstoneAction;
    std::shared_ptr<SetSessionActionMetadataFieldUseCase> setActionField;
    std::shared_ptr<EntityRosterCache> roster;
    std::shared_ptr<CreateShareLinkUseCase> share;
    std::shared_ptr<WatchPermissionRejectedDocumentsUseCase> rejected;
    std::shared_ptr<DiscardRejectedLocalDocumentUseCase> discardRejected;
    /// The team's collections for the scene menu's add-to-collection sheet; none without them.
    std::function<std::unique_ptr<CollectionListCubit>(const std::string &entityId)> collections;

    // Recording.
    std::shared_ptr<StartRecordingUseCase> startRecording;
    std::shared_ptr<StopRecordingUseCase> stopRecording;
    std::shared_ptr<WatchSessionTitleUseCase> sessionTitles;
    std::shared_ptr<WatchSessionUploadExcludedUseCase> watchUploadExcluded;
    std::shared_ptr<SetSessionUploadExcludedUseCase> setUploadExcluded;
    /// Opens the App's box admin sign-in for the connected box; none: nothing offers it.
    std::function<void()> signInAsBoxAdmin;

    /// The rail and the side panels.
    ContainerMenuServices menu;
};

} // namespace zavro
