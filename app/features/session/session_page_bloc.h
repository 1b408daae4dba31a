#pragma once

#include "app/features/session/playback_reconnect_policy.h"
#include "app/features/session/session_page_event.h"
#include "app/features/session/session_page_state.h"
#include "app/shared/settings/playback_architecture_selector.h"

#include "domain/features/box/zavro_box_state.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/features/online/online_state.h"
#include "domain/features/sessions/use_cases/set_scene_favorite_use_case.h"
#include "domain/models/playback/track_selection_key.h"
#include "domain/models/playback/video_track.h"
#include "domain/models/session/session_playback_resolution.h"
#include "playback/recording_chains.h"

#include "core/async/timer_source.h"
#include "core/log/log_time.h"
#include "core/state/bloc.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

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
class PlayerPositionCubit;
class SettingsRepo;
class TaggingFocusRepository;
class UpdateDownloadPriorityUseCase;
class WatchBoxRecordingsUseCase;
class WatchConnectivityStatusUseCase;
class WatchDownloadProgressUseCase;
class ZavroVideoPlayerController;
struct PlaybackHandleRef;
struct VideoTrack;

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
    /// The session watch (`WatchSessionUseCase::call` for the page's team and session).
    std::function<Stream<Result<Session>>()> watchSession;
    std::function<void()> retryCloudPlayback;
    std::function<std::optional<SessionPlaybackResolution>(const std::string &mediaId)>
        lastResolutionFor;
    std::function<QCoro::Task<Result<void>>(SetSceneFavoriteRequest)> setSceneFavorite;
    /// Optional.
    std::function<QCoro::Task<Result<bool>>(std::string sessionId)> persistAssumedDuration;
    WatchBoxRecordingsUseCase *boxRecordings = nullptr;         // optional
    WatchConnectivityStatusUseCase *connectivity = nullptr;     // optional
    SettingsRepo *settings = nullptr;                           // optional
    TaggingFocusRepository *taggingFocus = nullptr;             // optional
    PermissionContextSource *permissions = nullptr;             // optional
    ObserveSessionDownloadsUseCase *observeDownloads = nullptr; // optional
    WatchDownloadProgressUseCase *downloadProgress = nullptr;   // optional
    UpdateDownloadPriorityUseCase *downloadPriority = nullptr;  // optional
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
};

/// The state of one open session in the workspace: which video plays and from where, the
/// selected event, filter and tagging focus, the modes, live checks and reconnects, and the
/// instructions for the player, the viewport and the notices (written into the state, never
/// called). Created and closed by the page. Main thread only.
class SessionPageBloc : public Bloc<SessionPageEvent, SessionPageState>
{
    Q_OBJECT
public:
    static constexpr auto liveCheckInterval = std::chrono::seconds{1};
    static constexpr auto healthyResetDelay = std::chrono::seconds{30};
    static constexpr auto downloadPriorityInterval = std::chrono::seconds{2};

    SessionPageBloc(std::string entityId, std::string sessionId, SessionPageServices services,
                    QObject *parent = nullptr);
    ~SessionPageBloc() override;

    const std::string &entityId() const { return m_entityId; }
    const std::string &sessionId() const { return m_sessionId; }
    PlaybackArchitectureDecision playbackArchitecture() const { return m_services.architecture; }
    MediaServerPlaybackGateway *playbackGateway() const { return m_services.playbackGateway; }

    Stream<bool> isLiveStream() const { return m_isLive.stream(); }
    Stream<bool> isScheduleLiveStream() const { return m_isScheduleLive.stream(); }
    Stream<bool> isReconnectingStream() const { return m_isReconnecting.stream(); }
    std::optional<SessionPlaybackResolution> lastResolutionFor(const std::string &mediaId) const;

    /// What follows a track of the selected video's chain when it ends; `End` for any track that
    /// is not the selected video, or when the remembered camera is another one.
    ChainContinuation continuationAfter(const std::string &trackId) const;
    /// The driver's callback once the next track of a chain is ready to open.
    void continuePlaybackChain(bool autoplay, std::string fromTrackId, std::string nextTrackId);
    /// The gap the driver is bridging now, or none when it ended.
    void projectPlaybackChainGap(std::optional<ChainContinuation> continuation);
    Stream<std::optional<ChainContinuation>> playbackChainGapStream() const
    {
        return m_chainGap.stream();
    }

    /// Plays the live stream of a guest box the user was given access to.
    void requestGuestPlayback(GuestLiveRef ref);

    /// The live check follows the application: stopped while it is hidden.
    void pauseLiveCheck();
    void resumeLiveCheck();

    /// Drops an opening in flight, stops the timers, closes the subjects, releases every playback
    /// handle the page registered (in the background), then the subscriptions.
    void close() override;

private:
    void onStarted(SessionPageStarted);
    void onLiveTaggingToggled(SessionPageLiveTaggingToggled event);
    void onTacticsToggled(SessionPageTacticsToggled event);
    QCoro::Task<> onMediaSelected(SessionPageMediaSelected event);
    void onChainContinuationReady(SessionPageChainContinuationReady event);
    void onLiveModeRequested(SessionPageLiveModeRequested event);
    QCoro::Task<> onGuestPlaybackRequested(SessionPageGuestPlaybackRequested event);
    QCoro::Task<Result<void>> openGuestPlayback(GuestLiveRef ref, GuestLiveStream stream);
    void onEventSelected(SessionPageEventSelected event);
    void onEventEditingToggled(SessionPageEventEditingToggled event);
    void onEventReplayRequested(SessionPageEventReplayRequested event);
    void onTagSelectionChanged(SessionPageFilterTagSelectionChanged event);
    void onFilterSessionActionsToggled(SessionPageFilterSessionActionsToggled);
    void onFilterFavoritesToggled(SessionPageFilterFavoritesToggled);
    void onFilterHiddenToggled(SessionPageFilterHiddenToggled event);
    QCoro::Task<> onSceneFavoriteStatusChanged(SessionPageSceneFavoriteStatusChanged event);
    QCoro::Task<> onTaggingFocusCategoryToggled(SessionPageTaggingFocusCategoryToggled event);
    QCoro::Task<> onTaggingFocusCategorySoloed(SessionPageTaggingFocusCategorySoloed event);
    QCoro::Task<> onTaggingFocusCleared(SessionPageTaggingFocusCleared);
    void onTaggingFocusSuppressionToggled(SessionPageTaggingFocusSuppressionToggled);
    void onTaggingFocusChanged(SessionPageTaggingFocusChanged event);
    void onPlayerFailureReported(SessionPagePlayerFailureReported event);
    void onReconnectRequested(SessionPageReconnectRequested event);
    void onMediaSourceRecovered(SessionPageMediaSourceRecovered);
    void onMobileDataPlaybackBlocked(SessionPageMobileDataPlaybackBlocked);
    void onArchiveUpdatingReported(SessionPageArchiveUpdatingReported event);
    void onUserSeeked(SessionPageUserSeeked event);
    void onLiveSourceChecked(SessionPageLiveSourceChecked event);

    void recompute();
    SessionPageState nextStateFor(const Result<Session> &result,
                                  std::vector<SessionPageEvent> &follow);
    SessionPageLoaded withTaggingFocus(SessionPageLoaded state) const;
    void selectInitial(const Session &session, std::vector<SessionPageEvent> &follow);

    QCoro::Task<Result<VideoInfo>> deriveSelectedVideoInfo(Media media, std::vector<Media> all);
    QCoro::Task<Result<PlaybackHandleRef>>
    ensurePlaybackRegistration(std::string trackId, std::vector<VideoTrack> tracks);
    std::optional<Media> mediaForSessionTime(const std::vector<Media> &media,
                                             std::chrono::system_clock::time_point time,
                                             const std::optional<Media> &current) const;
    std::optional<PlaybackSeek> seekIntent(const Media &media,
                                           std::chrono::system_clock::time_point time,
                                           const std::optional<std::string> &sceneId);
    std::optional<PlaybackSeek> sceneSeekIntent(const Media &media,
                                                std::chrono::system_clock::time_point time,
                                                const std::optional<std::string> &sceneId);
    Failure scenePlaybackFailure(const std::vector<Media> &media,
                                 std::chrono::system_clock::time_point time,
                                 const std::optional<Media> &current,
                                 const std::optional<std::string> &sceneId) const;
    void reportScenePlaybackUnavailable(const std::vector<Media> &media,
                                        std::chrono::system_clock::time_point time,
                                        const std::optional<Media> &current,
                                        const std::optional<std::string> &sceneId);
    void logScenePlaybackDecision(const char *intent, const std::optional<Media> &current,
                                  const std::optional<std::string> &sceneId,
                                  const std::optional<Media> &chosen,
                                  std::chrono::system_clock::time_point time) const;
    void reportSeekBeyondReachableArchive(std::chrono::microseconds target);
    bool onlyLocalCopyServes(const Media &media, const OnlineState &online) const;
    std::optional<std::chrono::microseconds> offlineViewEnd(const Media &media) const;
    std::vector<DownloadedMediaRange> playableLocalRanges(const Media &media) const;
    bool offlineCopyMisses(const Media &media, std::chrono::system_clock::time_point time) const;
    std::optional<Media>
    localArchiveVariantForTime(const Media &media,
                               std::chrono::system_clock::time_point time) const;
    std::optional<std::chrono::microseconds>
    withinOfflineView(const Media &media, std::optional<std::chrono::microseconds> position) const;
    const MediaDownloadProgress *localProgressFor(const Media &media) const;
    bool liveSourceUnavailableIn(const SessionPageState &state, const OnlineState &online) const;
    bool isPlaying() const;
    std::chrono::milliseconds playerPosition() const;
    OnlineState currentOnlineState() const;
    bool mobileDataBlocks() const;
    std::chrono::system_clock::time_point now() const;
    bool isScheduleLive(const Session &session) const;
    bool isSessionLive(const Session &session) const;
    void updateIsLive();
    void startLiveCheckTimer();

    void onControllerValueChanged();
    void onPlaybackHealthy();
    void setReconnecting(bool value);
    void scheduleAutoReconnect(const Failure &failure);
    void resetReconnect();
    void onDownloadProgressChanged(SessionDownloadProgress progress);
    void attachDownloadBridge(const std::string &mediaId);
    void detachDownloadBridge();

    QCoro::Task<> persistTaggingFocus(std::set<std::string> next, std::size_t allCategories);
    void clearFocusSuppression();
    void emitIntent(SessionPlaybackIntent intent);
    void notifyFailure(const Failure &failure);
    /// Takes back the notice that a scene cannot be played, once the user has moved on to
    /// another event, the page goes, the scene was deleted, or a video now reaches its moment.
    void withdrawScenePlaybackNotice();
    void withdrawScenePlaybackNoticeOnceReachable();
    std::int64_t nextSeq() { return ++m_intentSeq; }
    std::int64_t nextViewportSeq() { return ++m_viewportSeq; }
    std::int64_t nextNoticeSeq() { return ++m_noticeSeq; }
    const SessionPageLoaded *loaded() const { return std::get_if<SessionPageLoaded>(&state()); }

    std::string m_entityId;
    std::string m_sessionId;
    SessionPageServices m_services;
    std::shared_ptr<TimerSource> m_timers;

    PlaybackViewIntent m_viewIntent = PlaybackViewIntent::Edge;
    /// The moment of the scene whose "cannot be played" notice is up, and the notice's id; none
    /// while the page shows no such notice.
    std::optional<std::chrono::system_clock::time_point> m_unplayableSceneTime;
    std::optional<std::string> m_unplayableSceneId;
    std::string m_unplayableNoticeId;
    std::set<std::string> m_rawFocus;
    bool m_wasPlayingBeforeLiveTagging = false;
    std::optional<std::string> m_menuBeforeEditing;
    std::int64_t m_intentSeq = 0;
    std::int64_t m_noticeSeq = 0;
    std::int64_t m_viewportSeq = 0;
    std::int64_t m_selectionGeneration = 0;
    std::vector<PlaybackHandleRef> m_registrations;
    std::optional<TrackSelectionKey> m_trackSelectionKey;
    std::optional<SessionDownloadProgress> m_lastDownloadProgress;
    std::optional<Failure> m_lastReportedFailure;
    PlaybackReconnectPolicy m_reconnectPolicy;
    std::unique_ptr<OneShotTimer> m_liveCheckTimer;
    std::unique_ptr<OneShotTimer> m_reconnectTimer;
    std::unique_ptr<OneShotTimer> m_healthyTimer;
    BehaviorSubject<bool> m_isLive{false};
    BehaviorSubject<bool> m_isScheduleLive{false};
    BehaviorSubject<bool> m_isReconnecting{false};
    BehaviorSubject<std::optional<ChainContinuation>> m_chainGap{std::nullopt};

    std::optional<Result<Session>> m_lastSessionResult;
    std::vector<BoxRecording> m_recordings;
    std::optional<OnlineState> m_previousOnline;
    std::optional<bool> m_lastLiveSourceCheck;
    Subscription m_playerSubscription;
    Subscription m_lifecycleSubscription;
    Subscription m_downloadBridge;
    std::optional<std::chrono::system_clock::time_point> m_lastPriorityUpdate;
};

} // namespace zavro
