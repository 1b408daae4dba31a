#pragma once

#include "app/features/session/session_page_bloc.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QObject;

namespace zavro {

class AppLifecycle;
class AppNoticeCenter;
class FeatureAvailabilityService;
class GuestBoxResolver;
class MediaServer;
class MediaServerPlaybackGateway;
class NotificationService;
class ObserveSessionDownloadsUseCase;
class OnlineStateRepository;
class PermissionContextSource;
class PersistAssumedSessionDurationUseCase;
class PlaybackArchitectureSelector;
class PlaybackCredentialRegistry;
class PlaybackHandleRegistry;
class ServiceLocator;
class SetSceneFavoriteUseCase;
class SettingsRepo;
class TaggingFocusRepository;
class UpdateDownloadPriorityUseCase;
class WatchBoxRecordingsUseCase;
class WatchConnectivityStatusUseCase;
class WatchDownloadProgressUseCase;
class WatchSessionUseCase;

/// What every session page reads. The App fills every field (`SessionPageFactory::servicesFrom`);
/// a test may leave one empty, and the page does without what it feeds.
struct SessionPageSources
{
    std::shared_ptr<NotificationService> notifications;
    std::shared_ptr<AppNoticeCenter> notices;
    std::shared_ptr<MediaServer> mediaServer;
    std::shared_ptr<OnlineStateRepository> onlineState;
    std::shared_ptr<WatchSessionUseCase> watchSession;
    std::shared_ptr<SetSceneFavoriteUseCase> setSceneFavorite;
    std::shared_ptr<PersistAssumedSessionDurationUseCase> persistAssumedDuration;
    std::shared_ptr<WatchBoxRecordingsUseCase> boxRecordings;
    std::shared_ptr<WatchConnectivityStatusUseCase> connectivity;
    std::shared_ptr<SettingsRepo> settings;
    std::shared_ptr<TaggingFocusRepository> taggingFocus;
    std::shared_ptr<PermissionContextSource> permissions;
    std::shared_ptr<ObserveSessionDownloadsUseCase> observeDownloads;
    std::shared_ptr<WatchDownloadProgressUseCase> downloadProgress;
    std::shared_ptr<UpdateDownloadPriorityUseCase> downloadPriority;
    /// The registry path needs the gateway; the selector (or, without one, the feature
    /// availability) decides whether a page takes it.
    std::shared_ptr<MediaServerPlaybackGateway> playbackGateway;
    std::shared_ptr<PlaybackArchitectureSelector> architecture;
    std::shared_ptr<FeatureAvailabilityService> features;
    std::shared_ptr<GuestBoxResolver> guestResolver;
    std::shared_ptr<PlaybackHandleRegistry> handles;
    std::shared_ptr<PlaybackCredentialRegistry> credentials;
};

/// What the page that opens a session owns and hands to its session page: the player and its
/// two cubits, and optionally the user's seeks, the application's visibility and the reachable
/// archive end of the player.
struct SessionPagePlayer
{
    ZavroVideoPlayerController *player = nullptr;
    IsPlayingCubit *isPlaying = nullptr;
    PlayerPositionCubit *position = nullptr;
    std::optional<Stream<std::chrono::milliseconds>> userSeeks;
    const AppLifecycle *lifecycle = nullptr;
    std::function<std::optional<std::chrono::milliseconds>()> archiveEndWithoutLiveSource;
};

/// The time of the pages a factory builds: Qt timers and the system clock when empty.
struct SessionPageTime
{
    std::shared_ptr<TimerSource> timers;
    WallClock clock;
};

/// Builds the session page of one open session from the services it was given. The playback
/// architecture is asked once per page: the registry path only when it is selected and there is
/// a playback gateway. Main thread.
class SessionPageFactory
{
public:
    explicit SessionPageFactory(SessionPageSources sources,
                                SessionPageTime time = SessionPageTime{})
        : m_sources(std::move(sources)), m_time(std::move(time))
    {}

    /// Every source from the App's registration; a missing one throws with its name.
    static SessionPageSources servicesFrom(ServiceLocator &locator);

    /// The services as the page would get them; they keep what they point to alive as long as
    /// the returned value lives.
    SessionPageServices servicesFor(SessionPagePlayer player) const;
    std::unique_ptr<SessionPageBloc> create(const std::string &entityId,
                                            const std::string &sessionId, SessionPagePlayer player,
                                            QObject *parent = nullptr) const;

private:
    SessionPageSources m_sources;
    SessionPageTime m_time;
};

} // namespace zavro
