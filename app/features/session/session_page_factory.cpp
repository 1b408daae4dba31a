/*
 * Gathers the shared services from the locator and turns them into the bundle of raw pointers and
 * callbacks that one session page works with. servicesFrom does the look-ups, and create passes
 * the result through servicesFor for each new page. The services themselves are shared between
 * pages, while the list of owners, the choice of playback path and the guest source are made anew
 * for each page.
 */
#include "app/features/session/session_page_factory.h"

#include "app/shared/notices/app_notice_center.h"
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
#include "domain/features/settings/feature_availability_service.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/tags/tagging_focus_repository.h"
#include "domain/notifications/notification_service.h"

#include "core/locator/service_locator.h"

#include <vector>

namespace zavro {

// A further service needs a field in SessionPageSources, a look-up here and, if the page itself
// uses it, a hold in servicesFor; without the last one the page never receives it.
SessionPageSources SessionPageFactory::servicesFrom(ServiceLocator &locator)
{
    SessionPageSources sources;
    sources.notifications = locator.get<NotificationService>();
    sources.notices = locator.get<AppNoticeCenter>();
    sources.mediaServer = locator.get<MediaServer>();
    sources.onlineState = locator.get<OnlineStateRepository>();
    sources.watchSession = locator.get<WatchSessionUseCase>();
    sources.setSceneFavorite = locator.get<SetSceneFavoriteUseCase>();
    sources.persistAssumedDuration = locator.get<PersistAssumedSessionDurationUseCase>();
    sources.boxRecordings = locator.get<WatchBoxRecordingsUseCase>();
    sources.connectivity = locator.get<WatchConnectivityStatusUseCase>();
    sources.settings = locator.get<SettingsRepo>();
    sources.taggingFocus = locator.get<TaggingFocusRepository>();
    sources.permissions = locator.get<PermissionContextSource>();
    sources.observeDownloads = locator.get<ObserveSessionDownloadsUseCase>();
    sources.downloadProgress = locator.get<WatchDownloadProgressUseCase>();
    sources.downloadPriority = locator.get<UpdateDownloadPriorityUseCase>();
    sources.playbackGateway = locator.get<MediaServerPlaybackGateway>();
    // The selector and the feature availability are not handed to the page; servicesFor only
    // consults them when it chooses the playback path.
    sources.architecture = locator.get<PlaybackArchitectureSelector>();
    sources.features = locator.get<FeatureAvailabilityService>();
    sources.guestResolver = locator.get<GuestBoxResolver>();
    sources.handles = locator.get<PlaybackHandleRegistry>();
    sources.credentials = locator.get<PlaybackCredentialRegistry>();
    return sources;
}

SessionPageServices SessionPageFactory::servicesFor(SessionPagePlayer player) const
{
    // The page holds raw pointers; it keeps their shared owners for its whole life.
    auto keep = std::make_shared<std::vector<std::shared_ptr<const void>>>();
    // Stores a copy of the shared pointer as an untyped owner, which still destroys the object by
    // its real type, and returns the raw pointer. An empty source adds an empty owner and gives
    // null, so a field left out by a test arrives as null.
    const auto hold = [&keep](auto pointer) {
        keep->push_back(pointer);
        return pointer.get();
    };
    const auto &in = m_sources;
    SessionPageServices services;
    // The player, its two cubits and the lifecycle come as plain pointers and get no entry in the
    // owner list. Whoever opens the page must keep them alive for as long as the page uses them.
    services.player = player.player;
    services.isPlaying = player.isPlaying;
    services.position = player.position;
    services.userSeeks = std::move(player.userSeeks);
    services.lifecycle = player.lifecycle;
    services.archiveEndWithoutLiveSource = std::move(player.archiveEndWithoutLiveSource);
    services.timers = m_time.timers;
    services.clock = m_time.clock;
    services.notifications = hold(in.notifications);
    services.notices = hold(in.notices);
    services.mediaServer = hold(in.mediaServer);
    services.onlineState = hold(in.onlineState);
    services.session = hold(in.watchSession);
    services.setSceneFavorite = hold(in.setSceneFavorite);
    services.persistAssumedDuration = hold(in.persistAssumedDuration);
    services.boxRecordings = hold(in.boxRecordings);
    services.connectivity = hold(in.connectivity);
    services.settings = hold(in.settings);
    services.taggingFocus = hold(in.taggingFocus);
    services.permissions = hold(in.permissions);
    services.observeDownloads = hold(in.observeDownloads);
    services.downloadProgress = hold(in.downloadProgress);
    services.downloadPriority = hold(in.downloadPriority);

    // A page without the gateway stays on the legacy road, so that no server gets handles it
    // cannot serve.
    if (in.playbackGateway) {
        // Without a registered selector a temporary one is built from the feature availability.
        // Only its copied answer is used after this statement, so the temporary needs no owner.
        const auto selected = in.architecture
                                  ? in.architecture->selectForNewHandle()
                                  : PlaybackArchitectureSelector(in.features).selectForNewHandle();
        // The mode and the gateway are set together. With any other answer the architecture keeps
        // its default and the gateway is not passed on, even though one exists, so the page cannot
        // see the registry mode without a gateway to serve it.
        if (selected.mode == PlaybackArchitectureMode::RegistryV2) {
            services.architecture = selected;
            services.playbackGateway = hold(in.playbackGateway);
        }
    }
    services.guestResolver = hold(in.guestResolver);
    // Guest playback needs both registries; if either is missing, guestSource stays unset, while
    // the resolver above is passed on regardless.
    if (in.handles && in.credentials) {
        auto sources = std::make_shared<GuestPlaybackSourceFactory>(*in.handles, *in.credentials);
        // The guest source factory receives the registries without their shared owners, so both
        // are added to the owner list here; the returned raw pointers are not needed.
        hold(in.handles);
        hold(in.credentials);
        // The callback shares ownership of the guest source factory but not of the registries. A
        // copy of it must therefore not be called after the owners in the services are gone. The
        // key comes from the guest reference, the playlists and the live flag from the resolved
        // stream.
        services.guestSource = [sources](const GuestLiveRef &ref, const GuestLiveStream &stream) {
            return sources->create(
                ref.guestKey,
                GuestBoxStream{stream.playlistUrl, stream.vodPlaylistUrl, stream.isLive});
        };
    }
    // This must stay after the last hold: the lambda writes through keep, which is null once it
    // has been moved from.
    services.owners = std::move(keep);
    return services;
}

std::unique_ptr<SessionPageBloc> SessionPageFactory::create(const std::string &entityId,
                                                            const std::string &sessionId,
                                                            SessionPagePlayer player,
                                                            QObject *parent) const
{
    // The page receives the services together with their owner list, so it keeps the shared
    // services alive even if the factory is destroyed first.
    return std::make_unique<SessionPageBloc>(entityId, sessionId, servicesFor(std::move(player)),
                                             parent);
}

} // namespace zavro
