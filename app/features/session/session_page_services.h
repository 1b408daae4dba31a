#pragma once

#include "app/shared/settings/playback_architecture_selector.h"

#include "domain/features/box/guest_box_resolver.h"
#include "domain/models/playback/video_track.h"

#include "core/async/timer_source.h"
#include "core/log/log_time.h"
#include "core/stream/stream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class AppLifecycle;
class AppNoticeCenter;
class GuestBoxResolver;
class IsPlayingCubit;
class MediaServer;
class MediaServerPlaybackGateway;
class NotificationService;
class ObserveSessionDownloadsUseCase;
class OnlineStateRepository;
class PermissionContextSource;
class PersistAssumedSessionDurationUseCase;
class PlayerPositionCubit;
class SessionWatch;
class SetSceneFavoriteUseCase;
class SettingsRepo;
class TaggingFocusRepository;
class UpdateDownloadPriorityUseCase;
class WatchBoxRecordingsUseCase;
class WatchConnectivityStatusUseCase;
class WatchDownloadProgressUseCase;
class ZavroVideoPlayerController;

/// What a session page works with. The page owns all of it; the container closes none of it.
/// Pointers marked optional may be null, and the feature they serve is left out.
struct SessionPageServices
{
    ZavroVideoPlayerController *player = nullptr;
    IsPlayingCubit *isPlaying = nullptr;
    PlayerPositionCubit *position = nullptr;
    /// The seeks the user made on the player; optional.
    std::optional<Stream<std::chrono::milliseconds>> userSeeks;
    NotificationService *notifications = nullptr;
    /// Where the page takes back a scene's playback notice once it no longer holds; optional
    /// (the notice then stays until the user closes it).
    AppNoticeCenter *notices = nullptr;
    MediaServer *mediaServer = nullptr;
    OnlineStateRepository *onlineState = nullptr;
    /// The session the page shows, its cloud playback retries and playback decisions (the App's
    /// `WatchSessionUseCase`); optional: without it the page stays in its initial state.
    SessionWatch *session = nullptr;
    SetSceneFavoriteUseCase *setSceneFavorite = nullptr;                    // optional
    PersistAssumedSessionDurationUseCase *persistAssumedDuration = nullptr; // optional
    WatchBoxRecordingsUseCase *boxRecordings = nullptr;                     // optional
    WatchConnectivityStatusUseCase *connectivity = nullptr;                 // optional
    SettingsRepo *settings = nullptr;                                       // optional
    TaggingFocusRepository *taggingFocus = nullptr;                         // optional
    PermissionContextSource *permissions = nullptr;                         // optional
    ObserveSessionDownloadsUseCase *observeDownloads = nullptr;             // optional
    WatchDownloadProgressUseCase *downloadProgress = nullptr;               // optional
    UpdateDownloadPriorityUseCase *downloadPriority = nullptr;              // optional
    PlaybackArchitectureDecision architecture;
    MediaServerPlaybackGateway *playbackGateway = nullptr; // optional
    /// The application's visibility: hidden stops the live check, shown or resumed restarts it.
    const AppLifecycle *lifecycle = nullptr; // optional
    /// The end of the archive the player can reach while the live source is out of reach
    /// (the controller's `archiveEndWithoutLiveSource`); optional.
    std::function<std::optional<std::chrono::milliseconds>()> archiveEndWithoutLiveSource;
    /// Guest playback: the box lookup and the source of a borrowed stream with its registered
    /// credentials. Both optional; without either the page plays no guest stream.
    GuestBoxResolver *guestResolver = nullptr;
    std::function<PlaybackSourceDescriptor(const GuestLiveRef &, const GuestLiveStream &)>
        guestSource;
    std::shared_ptr<TimerSource> timers; // Qt timers when empty
    WallClock clock;                     // the system clock when empty
    /// Whatever keeps the services above alive; the page holds it for its whole life.
    std::shared_ptr<const void> owners;
};

} // namespace zavro
