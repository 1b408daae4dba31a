#pragma once

#include "playback/playback_coordinator.h"
#include "playback/playback_engine_port.h"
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

class ZavroVideoPlayerControllerImpl;

/// The player controller as the coordinated playback drives it: its coordinator hooks, its source
/// error and the position and duration it shows. The App's is `ControllerPlaybackV2Player`.
class PlaybackV2Player
{
public:
    virtual ~PlaybackV2Player() = default;
    virtual QCoro::Task<> prepareOpenFromCoordinator(VideoInfo video) = 0;
    virtual QCoro::Task<Result<void>> openFromCoordinator(int generation, bool useLiveRenderer,
                                                          VideoInfo video) = 0;
    virtual QCoro::Task<> playFromCoordinator(int generation) = 0;
    virtual QCoro::Task<> pauseFromCoordinator(int generation) = 0;
    virtual QCoro::Task<> seekFromCoordinator(std::chrono::milliseconds position,
                                              int generation) = 0;
    virtual void supersedeFromCoordinator(int generation) = 0;
    virtual QCoro::Task<> closeFromCoordinator(int generation) = 0;
    virtual void setTimelineOffsetFromCoordinator(std::chrono::milliseconds offset) = 0;
    virtual void updateVideoMetadataFromCoordinator(VideoInfo video) = 0;
    virtual void updateProbeFromCoordinator(bool waiting) = 0;
    virtual void installPlaybackCoordinator(PlaybackCoordinatorBindings bindings) = 0;
    virtual void detachPlaybackCoordinator() = 0;
    virtual void setSourceError(const Failure &failure) = 0;
    /// The displayed position, the timeline offset included.
    virtual std::chrono::milliseconds position() const = 0;
    virtual std::chrono::milliseconds duration() const = 0;
    virtual Stream<std::chrono::milliseconds> durationStream() const = 0;
};

/// `PlaybackV2Player` over the App's player controller, which outlives it.
class ControllerPlaybackV2Player final : public PlaybackV2Player
{
public:
    explicit ControllerPlaybackV2Player(ZavroVideoPlayerControllerImpl &controller)
        : m_controller(controller)
    {}

    QCoro::Task<> prepareOpenFromCoordinator(VideoInfo video) override;
    QCoro::Task<Result<void>> openFromCoordinator(int generation, bool useLiveRenderer,
                                                  VideoInfo video) override;
    QCoro::Task<> playFromCoordinator(int generation) override;
    QCoro::Task<> pauseFromCoordinator(int generation) override;
    QCoro::Task<> seekFromCoordinator(std::chrono::milliseconds position, int generation) override;
    void supersedeFromCoordinator(int generation) override;
    QCoro::Task<> closeFromCoordinator(int generation) override;
    void setTimelineOffsetFromCoordinator(std::chrono::milliseconds offset) override;
    void updateVideoMetadataFromCoordinator(VideoInfo video) override;
    void updateProbeFromCoordinator(bool waiting) override;
    void installPlaybackCoordinator(PlaybackCoordinatorBindings bindings) override;
    void detachPlaybackCoordinator() override;
    void setSourceError(const Failure &failure) override;
    std::chrono::milliseconds position() const override;
    std::chrono::milliseconds duration() const override;
    Stream<std::chrono::milliseconds> durationStream() const override;

private:
    ZavroVideoPlayerControllerImpl &m_controller;
};

/// The coordinator's renderer: opens the loopback endpoints of the registry-backed playback in
/// the player, as the review or the live renderer, and maps the player's positions back onto the
/// whole recording. Main thread only; owned by its driver.
class ZavroPlaybackEnginePort final : public PlaybackEnginePort
{
public:
    explicit ZavroPlaybackEnginePort(PlaybackV2Player &player) : m_player(player) {}

    /// The video the next opens are built from.
    void prepare(VideoInfo video) { m_prepared = std::move(video); }
    /// Plain http to localhost, ::1 or 127.x.x.x, under "/playback/v1/".
    static bool acceptsEndpoint(const std::string &uri);
    /// Whether `failure` is the player's refusal of an open through this port.
    bool isRendererFailure(const Failure &failure) const;

    /// Throws "Playback-v2 renderer accepts localhost handles only" for any other endpoint, "No
    /// VideoInfo prepared for renderer" before `prepare`, and the player's failure when it
    /// refuses the endpoint.
    QCoro::Task<> open(std::int64_t generation, PlaybackIntent intent, std::string uri,
                       std::optional<PlaylistViewOrigin> viewOrigin) override;
    QCoro::Task<> seek(std::chrono::microseconds position, std::int64_t generation) override;
    QCoro::Task<> play(std::int64_t generation) override;
    QCoro::Task<> pause(std::int64_t generation) override;
    void supersede(std::int64_t generation) override;
    QCoro::Task<> close(std::int64_t generation) override;
    std::chrono::microseconds
    sourcePositionForEnginePosition(std::chrono::microseconds position) const override;

private:
    PlaybackV2Player &m_player;
    std::optional<VideoInfo> m_prepared;
    std::optional<PlaylistViewOrigin> m_origin;
    std::optional<Failure> m_refusal;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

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
