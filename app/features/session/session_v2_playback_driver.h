#pragma once

#include "app/features/session/playback_v2_player.h"
#include "app/features/session/zavro_playback_engine_port.h"
#include "playback/playback_coordinator.h"
#include "playback/recording_chains.h"
#include "video_player/controller/playback_coordinator_bindings.h"
#include "video_player/models/video_info.h"

#include "domain/features/media/media_server_playback_gateway.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// What a driver tells its owner about recordings that continue each other, and its seams.
struct PlaybackV2DriverOptions
{
    /// The continuation after a track; optional.
    std::function<ChainContinuation(const std::string &trackId)> continuationResolver;
    /// (ended track, next track, play) once the next recording is due; optional.
    std::function<void(const std::string &, const std::string &, bool)> onContinuationReady;
    /// The pending continuation when a gap starts; none when it ends or is cancelled; optional.
    std::function<void(const std::optional<ChainContinuation> &)> onGapChanged;
    /// Qt timers, the monotonic and the system clock unless others are given.
    std::shared_ptr<TimerSource> timers;
    std::function<std::chrono::steady_clock::time_point()> steadyClock;
    std::function<std::chrono::system_clock::time_point()> wallClock;
};

/// Binds one player to one playback coordinator of the registry-backed playback: turns the
/// workspace's commands into coordinator commands, gives the coordinator the player as its
/// renderer, routes the player's own controls and lifecycle through the coordinator, waits out
/// the gap between two recordings of a chain in playing time, and shows coordinator failures as
/// the player's. Main thread only; owned by the page or view that owns the player, which disposes
/// it before the player.
class PlaybackV2Driver
{
public:
    static constexpr auto liveEdgeWindow = std::chrono::seconds{5};
    static constexpr auto archiveTailLead = std::chrono::milliseconds{500};
    static constexpr auto archiveTailWait = std::chrono::seconds{5};

    /// Installs the coordinator hooks on the player, replacing earlier ones.
    PlaybackV2Driver(PlaybackV2Player &player, MediaServerPlaybackGateway &gateway,
                     PlaybackV2DriverOptions options = PlaybackV2DriverOptions{});
    ~PlaybackV2Driver();
    PlaybackV2Driver(const PlaybackV2Driver &) = delete;
    PlaybackV2Driver &operator=(const PlaybackV2Driver &) = delete;

    /// Opens the registered track of `video`; without one the player shows "Playback-v2 endpoint
    /// is no longer active". Completes once the coordinator's open has run.
    QCoro::Task<> load(bool autoplay, VideoInfo video,
                       std::optional<PlaybackIntent> initialIntent = std::nullopt,
                       std::optional<std::chrono::microseconds> seekDuration = std::nullopt,
                       bool seekToEnd = false);
    /// Replaces the active track in place; "Active playback track identity cannot change" for
    /// another track id.
    QCoro::Task<Result<void>> updateTrack(VideoTrack track);
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> showLiveEdge();
    QCoro::Task<> seekForReview(std::chrono::milliseconds position);
    /// Engine recovery through the coordinator; without one the player's source error.
    void reportFailure(const Failure &failure);
    /// Once; later calls do nothing.
    QCoro::Task<> dispose();

    /// None before the first load that found a registration.
    const PlaybackCoordinator *coordinator() const { return m_coordinator.get(); }
    ZavroPlaybackEnginePort &enginePort() { return m_port; }
    /// Whether the coordinator follows the live edge; the current value first.
    Stream<bool> liveEdge() const { return m_liveEdge.stream(); }
    bool hasPendingContinuation() const { return m_pending.has_value(); }
    bool isDisposed() const { return m_disposed; }

private:
    struct PendingContinuation
    {
        ChainContinuation continuation;
        std::string endedTrackId;
    };

    std::optional<RegisteredPlaybackTrack> registrationFor(const VideoInfo &video) const;
    SessionInstant latestKnownSessionTime(const VideoTrack &track) const;
    QCoro::Task<> seekToDisplayedPosition(std::chrono::milliseconds position,
                                          std::optional<PlaybackIntent> forcedIntent);
    QCoro::Task<> enterArchiveTail(std::string handleId);
    void onRendererFailure(const Failure &failure);
    void onRendererCompleted(std::chrono::milliseconds enginePosition);
    QCoro::Task<> handleCompletion(std::chrono::microseconds sourcePosition);
    void beginContinuation(ChainContinuation continuation, std::string endedTrackId);
    void startGapClock();
    void pauseGapClock();
    void finishGap();
    void cancelPendingContinuation();
    void onAppInactive();
    void onAppHidden();
    void onAppResumed();
    void onSnapshot(const PlaybackSnapshot &snapshot);
    void onCoordinatorFailure(const std::string &operation, const Failure &failure);
    QCoro::Task<> recoverAfterRefusal();
    std::optional<std::chrono::milliseconds> durationOverride() const;
    void trace(const std::string &message, const std::string &level = "debug",
               std::vector<std::pair<std::string, std::string>> context = {}) const;
    bool isPlayingDesired() const;

    PlaybackV2Player &m_player;
    MediaServerPlaybackGateway &m_gateway;
    std::unique_ptr<MediaServerPlaybackGateway> m_commandGateway;
    PlaybackV2DriverOptions m_options;
    ZavroPlaybackEnginePort m_port;
    std::unique_ptr<PlaybackCoordinator> m_coordinator;
    Subscription m_snapshots;
    std::optional<RegisteredPlaybackTrack> m_registration;
    std::optional<VideoInfo> m_video;
    BehaviorSubject<bool> m_liveEdge{false};
    std::string m_lastStateLine;
    bool m_disposed = false;
    std::optional<PendingContinuation> m_pending;
    std::chrono::microseconds m_remainingGap{0};
    std::unique_ptr<OneShotTimer> m_gapTimer;
    std::optional<std::chrono::steady_clock::time_point> m_gapStarted;
    bool m_completing = false;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
