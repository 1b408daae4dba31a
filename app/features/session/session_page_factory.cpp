#include "app/features/session/session_page_factory.h"

#include "app/shared/settings/playback_architecture_selector.h"

#include "data/services/media_server/playback_credential_registry.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "domain/features/box/guest_box_resolver.h"
#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/box/watch_connectivity_status_use_case.h"
#include "domain/features/downloads/observe_session_downloads_use_case.h"
#include "domain/features/downloads/update_download_priority_use_case.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/sessions/use_cases/persist_assumed_session_duration_use_case.h"
#include "domain/features/sessions/use_cases/set_scene_favorite_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_use_case.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/tags/tagging_focus_repository.h"
#include "domain/notifications/notification_service.h"

#include "core/locator/service_locator.h"

#include <vector>

namespace zavro {

SessionPageServices SessionPageFactory::servicesFor(const std::string &entityId,
                                                    const std::string &sessionId,
                                                    SessionPagePlayer player) const
{
    // The page holds raw pointers; the shared owners ride along in the session watch, which the
    // page keeps for its whole life.
    auto keep = std::make_shared<std::vector<std::shared_ptr<const void>>>();
    const auto hold = [&keep](auto pointer) {
        keep->push_back(pointer);
        return pointer.get();
    };
    auto &locator = m_locator;
    SessionPageServices services;
    services.player = player.player;
    services.isPlaying = player.isPlaying;
    services.position = player.position;
    services.userSeeks = std::move(player.userSeeks);
    services.lifecycle = player.lifecycle;
    services.archiveEndWithoutLiveSource = std::move(player.archiveEndWithoutLiveSource);
    services.timers = m_time.timers;
    services.clock = m_time.clock;
    services.notifications = hold(locator.getIfRegistered<NotificationService>());
    services.mediaServer = hold(locator.getIfRegistered<MediaServer>());
    services.onlineState = hold(locator.getIfRegistered<OnlineStateRepository>());
    if (auto watch = locator.getIfRegistered<WatchSessionUseCase>()) {
        services.watchSession = [watch, keep, entityId, sessionId] {
            return watch->call({entityId, sessionId});
        };
        services.retryCloudPlayback = [watch] { watch->retryCloudPlayback(); };
        services.lastResolutionFor = [watch](const std::string &mediaId) {
            return watch->lastResolutionFor(mediaId);
        };
    }
    if (auto favorite = locator.getIfRegistered<SetSceneFavoriteUseCase>()) {
        services.setSceneFavorite = [favorite](SetSceneFavoriteRequest request) {
            return favorite->call(std::move(request));
        };
    }
    if (auto persist = locator.getIfRegistered<PersistAssumedSessionDurationUseCase>()) {
        services.persistAssumedDuration = [persist](std::string id) {
            return persist->call(std::move(id));
        };
    }
    services.boxRecordings = hold(locator.getIfRegistered<WatchBoxRecordingsUseCase>());
    services.connectivity = hold(locator.getIfRegistered<WatchConnectivityStatusUseCase>());
    services.settings = hold(locator.getIfRegistered<SettingsRepo>());
    services.taggingFocus = hold(locator.getIfRegistered<TaggingFocusRepository>());
    services.permissions = hold(locator.getIfRegistered<PermissionContextSource>());
    services.observeDownloads = hold(locator.getIfRegistered<ObserveSessionDownloadsUseCase>());
    services.downloadProgress = hold(locator.getIfRegistered<WatchDownloadProgressUseCase>());
    services.downloadPriority = hold(locator.getIfRegistered<UpdateDownloadPriorityUseCase>());

    const auto selected = selectPlaybackArchitecture(locator);
    if (selected.mode == PlaybackArchitectureMode::RegistryV2) {
        services.architecture = selected;
        services.playbackGateway = hold(locator.getIfRegistered<MediaServerPlaybackGateway>());
    }
    services.guestResolver = hold(locator.getIfRegistered<GuestBoxResolver>());
    auto handles = locator.getIfRegistered<PlaybackHandleRegistry>();
    auto credentials = locator.getIfRegistered<PlaybackCredentialRegistry>();
    if (handles && credentials) {
        auto sources = std::make_shared<GuestPlaybackSourceFactory>(*handles, *credentials);
        hold(handles);
        hold(credentials);
        services.guestSource = [sources](const GuestLiveRef &ref, const GuestLiveStream &stream) {
            return sources->create(
                ref.guestKey,
                GuestBoxStream{stream.playlistUrl, stream.vodPlaylistUrl, stream.isLive});
        };
    }
    if (!services.watchSession)
        services.watchSession = [keep] { return Stream<Result<Session>>{}; };
    return services;
}

std::unique_ptr<SessionPageBloc> SessionPageFactory::create(const std::string &entityId,
                                                            const std::string &sessionId,
                                                            SessionPagePlayer player,
                                                            QObject *parent) const
{
    return std::make_unique<SessionPageBloc>(
        entityId, sessionId, servicesFor(entityId, sessionId, std::move(player)), parent);
}

} // namespace zavro
