#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "core/stream/stream.h"
#include "video_player/async/completer.h"
#include "video_player/async/player_clock.h"
#include "video_player/models/zavro_video_player_value.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class BackgroundSuspension;
struct MpvLogEntry;
class NativePlayer;
class VideoOutput;
class VideoPlayerFacility;
template <typename Renderer> class NativeRendererSlot;

/// What a native player opens: the video it belongs to, the URL and the request headers.
struct PlayerMedia
{
    std::string videoId;
    std::string url;
    std::map<std::string, std::string> httpHeaders;
    bool operator==(const PlayerMedia &) const = default;
};

/// Engine option name and value, applied in order to every new engine.
using PlayerOptions = std::vector<std::pair<std::string, std::string>>;

/// One native player of the facility with its picture, and what the controller needs on top: a
/// load that ends only when the source is playable or fails with a typed Failure, load
/// generations that make late callbacks of an older load harmless, open failures read from the
/// engine's log, backward playback, renderer replacement that keeps volume, rate and direction,
/// suspension while hidden, and a dispose that never hangs on an engine that does not stop.
/// Main thread; shared by its controller and the coroutines it runs.
class StatefulPlayer : public std::enable_shared_from_this<StatefulPlayer>
{
public:
    using OnFailure = std::function<void(const std::string &videoId, const Failure &failure)>;

    /// Use create(): the first renderer needs the shared owner.
    static std::shared_ptr<StatefulPlayer> create(VideoPlayerFacility &facility, PlayerClock clock,
                                                  PlayerOptions options, std::string name,
                                                  OnFailure onFailure,
                                                  std::function<void()> onVideoRectChanged,
                                                  std::function<void(bool)> onComplete = {});
    ~StatefulPlayer();

    /// Opens `media` in the current renderer; ends when the source is playable (once the engine
    /// opened it: playing or a positive duration, or the open itself with `completeOnOpen`). A
    /// failed open stops the engine, so that no picture of the replaced source stays. Throws a
    /// FailureException: Cancelled when replaced or superseded, PlaybackOpenFailure for a URL
    /// the player does not open or an open failure in the engine's log, else the engine's error.
    QCoro::Task<> load(bool autoplay, PlayerMedia media, bool completeOnOpen = false);
    QCoro::Task<> play();
    QCoro::Task<> pause();
    /// Waits up to 5 s for the duration to reach the target, then seeks clamped to the duration.
    QCoro::Task<> seek(std::chrono::milliseconds target);
    /// Seeks only once the duration has grown beyond the target; false after the timeout.
    QCoro::Task<bool>
    seekAfterDurationGrowth(std::chrono::milliseconds target,
                            std::chrono::milliseconds timeout = std::chrono::seconds{3});
    QCoro::Task<> reload(bool autoplay, bool seekToOldPosition);
    QCoro::Task<> stop();
    /// The sign picks the direction (0 counts as backward), the magnitude goes to the engine.
    QCoro::Task<> setRate(double rate);
    QCoro::Task<> setPlaybackDirection(PlaybackDirection direction);
    QCoro::Task<> setVolume(double volume);
    void supersedeLoad();
    /// A fresh renderer at once; the old one is disposed in the background.
    QCoro::Task<> releaseRenderer();
    QCoro::Task<> setPlaybackSuspended(bool suspended);
    /// Clears the engine wakeup callback of every live renderer, synchronously.
    void severNativeCallbacks();
    QCoro::Task<> dispose();

    const std::string &name() const { return m_name; }
    PlayerStatus status() const { return m_status; }
    bool isDisposed() const { return m_disposed; }
    bool isPlaying() const;
    std::chrono::milliseconds position() const;
    std::chrono::milliseconds duration() const;
    /// Negative while the direction is backward.
    double rate() const;
    double volume() const;
    std::optional<VideoSize> size() const;
    std::shared_ptr<VideoOutput> controller() const;
    const std::optional<PlayerMedia> &currentMedia() const { return m_currentMedia; }
    /// The loader sets the archive on the VOD player while it opens a live video, so that it can
    /// be reloaded later.
    void setCurrentMedia(std::optional<PlayerMedia> media) { m_currentMedia = std::move(media); }

    /// Follow the current renderer.
    Stream<std::chrono::milliseconds> positionStream() const { return m_positions.stream(); }
    Stream<std::chrono::milliseconds> durationStream() const { return m_durations.stream(); }
    Stream<bool> bufferingStream() const { return m_buffering.stream(); }
    Stream<double> rateStream() const { return m_rates.stream(); }
    Stream<std::shared_ptr<VideoOutput>> controllerStream() const { return m_outputs.stream(); }
    /// The current engine's own duration stream (replaying its current value), for waits.
    Stream<std::chrono::milliseconds> currentDurationStream() const;

    struct Renderer;

private:
    StatefulPlayer(VideoPlayerFacility &facility, PlayerClock clock, PlayerOptions options,
                   std::string name, OnFailure onFailure, std::function<void()> onVideoRectChanged,
                   std::function<void(bool)> onComplete);
    void start();
    std::shared_ptr<Renderer> createRenderer(std::shared_ptr<Renderer> previous);
    static QCoro::Task<> disposeRenderer(std::shared_ptr<Renderer> renderer, ZavroLogger log,
                                         PlayerClock clock, std::function<void()> removeListener);
    void follow(const std::shared_ptr<Renderer> &renderer);
    void handleLog(const MpvLogEntry &entry);
    void reportSuccess();
    void reportFailure(const Failure &failure);
    QCoro::Task<> runOpen(int generation, PlayerMedia media, bool autoplay, bool completeOnOpen);
    /// Plays or pauses the engine and holds the state it was told until the engine reports.
    QCoro::Task<> command(bool playing);
    QCoro::Task<> awaitFirstSurface(std::shared_ptr<Renderer> renderer, int generation);
    std::string currentId() const;
    NativePlayer &player() const;

    VideoPlayerFacility &m_facility;
    PlayerClock m_clock;
    PlayerOptions m_options;
    std::string m_name;
    ZavroLogger m_log;
    OnFailure m_onFailure;
    std::function<void()> m_onVideoRectChanged;
    std::function<void(bool)> m_onComplete;
    PlayerStatus m_status = PlayerStatus::kNoSource;
    std::unique_ptr<NativeRendererSlot<Renderer>> m_renderers;
    std::unique_ptr<BackgroundSuspension> m_background;
    Subscription m_firstProgress;
    Subscription m_readiness;
    Subscription m_followRenderers;
    std::vector<Subscription> m_forwards;
    BehaviorSubject<PlaybackDirection> m_direction{PlaybackDirection::forward};
    Completer<> m_loadPromise;
    std::optional<PlayerMedia> m_currentMedia;
    int m_loadGeneration = 0;
    /// The load generation whose open the engine completed.
    int m_openedGeneration = 0;
    bool m_disposed = false;
    /// What this player last told its engine to do, until the engine reports a state of its
    /// own: the engine's pause flag arrives a moment after the command's answer, and a press in
    /// between must see the state it was given, not the one before it.
    std::optional<bool> m_commandedPlaying;
    /// Counts the engine's reports of its playing state, so a command knows whether one came
    /// while it waited.
    std::uint64_t m_playingReports = 0;
    StreamController<std::chrono::milliseconds> m_positions;
    StreamController<std::chrono::milliseconds> m_durations;
    StreamController<bool> m_buffering;
    BehaviorSubject<double> m_rates{1.0};
    BehaviorSubject<std::shared_ptr<VideoOutput>> m_outputs;
};

/// Stops the engine for at most 3 s (a stop that fails or hangs is logged and skipped), releases
/// its listeners (an error is logged and skipped), then disposes it; that error propagates.
QCoro::Task<> disposeNativePlayer(std::function<QCoro::Task<>()> dispose, ZavroLogger log,
                                  std::function<QCoro::Task<>()> releaseListeners,
                                  std::function<QCoro::Task<>()> stop, PlayerClock clock);

/// Runs the disposers one after another; a failing one is logged as a warning and the next still
/// runs. Fails with the first error at the end.
QCoro::Task<> disposeAllPlayers(std::vector<std::function<QCoro::Task<>()>> disposers,
                                ZavroLogger log);

} // namespace zavro
