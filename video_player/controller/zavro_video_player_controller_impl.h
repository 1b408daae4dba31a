/*
 * Declares a controller that drives two shared native players and publishes their state through
 * subjects it owns, which the inline getters read directly. Commands reach it by two routes, the
 * plain methods for the screen and the ones ending in FromCoordinator, and both act on the same
 * players and subjects. The longer operations are coroutines, so a new source or a disposal can
 * come between two of their steps; isCurrent tells such a step whether its source still holds.
 * Player errors and completion arrive at plain void handlers, paired with coroutines that do the
 * reloading.
 */
#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "video_player/async/completer.h"
#include "video_player/async/player_clock.h"
#include "video_player/controller/playback_coordinator_bindings.h"
#include "video_player/loader/hls_availability_probe.h"
#include "video_player/loader/media_loader.h"
#include "video_player/models/zavro_video_player_value.h"
#include "video_player/native/stateful_player.h"
#include "video_player/zavro_video_player_controller.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

// Declared here without their headers, which is enough for pointers and unique_ptr members. The
// deleting code needs the full types, so the constructor and destructor must stay out of line, in
// a source file that includes them.
class AppLifecycle;
class BackgroundOutputGuard;
class LifecycleHandler;
class OneShotTimer;
class SeekHandler;
class TaskSet;
class VideoPlayerFacility;
class VodReloadCoordinator;
template <typename Player> class IdleRendererReleaser;

/// What a controller takes from its engine: the native player facility, the app lifecycle, time
/// and the probe's HTTP client.
struct VideoPlayerEnvironment
{
    // Both pointers are plain and not owned, and they are null unless the creator sets them. The
    // controller keeps a copy of this struct, so what they point to must outlive its use there.
    // The clock and the probe client have working defaults.
    VideoPlayerFacility *facility = nullptr;
    const AppLifecycle *lifecycle = nullptr;
    PlayerClock clock = PlayerClock::system();
    ProbeHttpClient probeClient = qtProbeHttpClient();
};

/// The player controller of one screen: two native players over libmpv (the archive and the live
/// edge, one visible at a time), the media loader, live/archive switching, silent reloads, the
/// coordinator hooks and the renderer lifecycle. Publishes its value and position, duration,
/// playing, buffering and seeking state as streams. Main thread; the screen owns and disposes it.
class ZavroVideoPlayerControllerImpl : public ZavroVideoPlayerController
{
public:
    /// The playback gate is asked before every open; a failure from it fails the load.
    ZavroVideoPlayerControllerImpl(PlaybackGate gate, std::string id, VideoPlayerEnvironment env);
    // Must not be defaulted in this header: the unique_ptr members point to types that are
    // incomplete here.
    ~ZavroVideoPlayerControllerImpl() override;

    // ZavroVideoPlayerController
    const ZavroVideoPlayerValue &value() const override { return m_value.value(); }
    Stream<ZavroVideoPlayerValue> valueStream() const override { return m_value.stream(); }
    // Hands out the subject itself, not a read-only stream, so callers can change the visibility
    // as well as watch it.
    BehaviorSubject<bool> &controlsVisible() override { return m_controlsVisible; }
    QCoro::Task<Result<void>> load(VideoInfo video, std::optional<std::chrono::milliseconds> seek,
                                   bool autoplay) override;
    bool isPlaying() const override;
    bool isVisiblePlayerPlaying() const override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> playOrPause() override;
    QCoro::Task<> seekTo(std::chrono::milliseconds position) override;
    void markUserSeek(std::chrono::milliseconds position) override;
    QCoro::Task<> userSeekTo(std::chrono::milliseconds position) override;
    double playbackSpeed() const override;
    Stream<double> playbackSpeedStream() const override;
    QCoro::Task<> setPlaybackSpeed(double speed) override;
    void toggleMuting(bool mute) override;
    // Without an argument the value is nullopt, which is not the same as false: false names a
    // state, nullopt names none. Default arguments of virtual methods are taken from the static
    // type of the caller's pointer, so this one must match the base class.
    QCoro::Task<> toggleMutingAsync(std::optional<bool> mute = std::nullopt) override;
    std::chrono::milliseconds position() const override;
    Stream<std::chrono::milliseconds> positionStream() const override
    {
        return m_position.stream();
    }
    std::chrono::milliseconds duration() const override { return m_duration.value(); }
    Stream<std::chrono::milliseconds> durationStream() const override
    {
        return m_duration.stream();
    }
    /// The VOD player's own duration (without the timeline offset) while the video is live, 0
    /// while it is not.
    Stream<std::chrono::milliseconds> recordingDurationStream() const override;
    Stream<bool> playingStream() const override { return m_playing.stream(); }
    Stream<bool> mutedStream() const override { return m_muted.stream(); }
    Stream<bool> audioEnabledStream() const override { return m_audioEnabled.stream(); }
    // Returns nothing to wait on; a caller that needs to know when the native players are gone
    // awaits disposeAsync.
    void dispose() override;

    /// Ends when the native players are disposed (at most about 3 s after a stop that hangs).
    QCoro::Task<> disposeAsync();
    const std::string &id() const { return m_id; }

    QCoro::Task<> setAudioEnabled(bool enabled);
    // Carries the id of the video the failure belongs to. setSourceError has no id, so its
    // arguments cannot tell a late failure of an earlier video from a current one.
    void setFailure(const std::string &videoId, const Failure &failure);
    void setSourceError(const Failure &failure);
    void setLiveSourceAvailable(bool available);
    QCoro::Task<> showLivestream();
    std::optional<std::chrono::milliseconds> archiveEndWithoutLiveSource() const;

    Stream<bool> bufferingStream() const { return m_buffering.stream(); }
    Stream<std::optional<ProbeProgress>> probeStream() const { return m_probe.stream(); }
    Stream<std::chrono::milliseconds> userSeeks() const { return m_userSeeks.stream(); }
    bool isSeeking() const;
    Stream<bool> seekingStream() const;
    bool isMuted() const { return m_muted.value(); }
    /// The visible native player and each switch.
    Stream<std::shared_ptr<StatefulPlayer>> visiblePlayerStream() const
    {
        return m_visiblePlayer.stream();
    }
    // Returns a reference to the subject's current pointer. Copy the shared_ptr before a co_await,
    // since a switch in the meantime changes what the reference shows.
    const std::shared_ptr<StatefulPlayer> &visiblePlayer() const { return m_visiblePlayer.value(); }
    const std::shared_ptr<StatefulPlayer> &vodPlayer() const { return m_vod; }
    const std::shared_ptr<StatefulPlayer> &livePlayer() const { return m_live; }
    // Compares pointers, not player state. Two null pointers are equal as well, so the answer has
    // a meaning only once the players exist.
    bool showsLivestream() const { return visiblePlayer() == m_live; }
    /// The driver's stream when the coordinator's hooks provide one, else whether the live
    /// player is visible.
    Stream<bool> showsLivestreamStream() const;

    // The coordinator's engine port; generations order its commands.
    QCoro::Task<> prepareOpenFromCoordinator(VideoInfo video);
    QCoro::Task<Result<void>> openFromCoordinator(int generation, bool useLiveRenderer,
                                                  VideoInfo video);
    QCoro::Task<> playFromCoordinator(int generation);
    QCoro::Task<> pauseFromCoordinator(int generation);
    QCoro::Task<> seekFromCoordinator(std::chrono::milliseconds position, int generation);
    void supersedeFromCoordinator(int generation);
    QCoro::Task<> closeFromCoordinator(int generation);
    /// Throws std::invalid_argument for a negative offset.
    void setTimelineOffsetFromCoordinator(std::chrono::milliseconds offset);
    // Like the offset and probe calls beside it, this takes no generation, so a late call cannot
    // be recognised by number and the caller has to keep the order.
    void updateVideoMetadataFromCoordinator(VideoInfo video);
    void updateProbeFromCoordinator(bool waiting);
    void installPlaybackCoordinator(PlaybackCoordinatorBindings bindings);
    void detachPlaybackCoordinator();

private:
    // Autoplay and seek stand in the opposite order to load.
    QCoro::Task<Result<void>> loadVideo(VideoInfo video, bool autoplay,
                                        std::optional<std::chrono::milliseconds> seek);
    // With surfaceFailure false a failed result is meant for the caller alone; the result is
    // returned in both cases.
    QCoro::Task<Result<void>> onLoaded(bool autoplay, Result<void> result, bool live,
                                       VideoInfo video,
                                       std::optional<std::chrono::milliseconds> seek,
                                       bool surfaceFailure = true);
    void onLoadStarted(const VideoInfo &video);
    void onProbeProgress(const ProbeProgress &progress);
    /// The play of the lifecycle handler when the App is back in sight and was playing.
    QCoro::Task<> playAgainAfterHidden();
    QCoro::Task<> seekAction(std::chrono::milliseconds target);
    QCoro::Task<> seekLiveOrVod(std::chrono::milliseconds target);
    QCoro::Task<ArchiveDurationWait> awaitArchiveDuration(std::chrono::milliseconds target);
    QCoro::Task<> vodGapReload(std::chrono::milliseconds target);
    QCoro::Task<> reopenGrowingArchive(std::chrono::milliseconds target);
    QCoro::Task<> seekWithoutLiveSource(std::chrono::milliseconds target);
    // An empty generation gives nothing to compare with, as for showLivestream, which takes none;
    // a number ties the switch to one source.
    QCoro::Task<> showLivestreamGuarded(std::optional<int> expectedGeneration);
    QCoro::Task<> seekVodAndShow(std::chrono::milliseconds target);
    QCoro::Task<> showVodPlayer();
    QCoro::Task<> fallBackFromUnreachableArchive();
    QCoro::Task<> setMuting(bool mute);
    QCoro::Task<> pauseBoth();
    // Static and given its own shared_ptr copies, so it needs no controller: the players stay
    // alive until it ends, even if the controller is destroyed first.
    static QCoro::Task<> suspendBoth(std::shared_ptr<StatefulPlayer> vod,
                                     std::shared_ptr<StatefulPlayer> live, bool suspended);
    void setVisiblePlayer(const std::shared_ptr<StatefulPlayer> &player);
    void updateDuration();
    std::chrono::milliseconds liveTimelineEnd() const;
    std::chrono::milliseconds clampSeekTarget(std::chrono::milliseconds target) const;
    void updateSize(const std::shared_ptr<StatefulPlayer> &player);
    void reportFailure(const std::string &videoId, const Failure &failure);
    void onVodPlayerError(const std::string &videoId, const Failure &failure);
    void onLivePlayerError(const std::string &videoId, const Failure &failure);
    // Takes the id and the cause by value, unlike the void error handlers above. A coroutine keeps
    // reference parameters as references, and these would dangle if the caller's objects went away
    // during a suspension.
    QCoro::Task<> attemptLivePlayerReload(std::string videoId, Failure cause);
    QCoro::Task<> attemptVodPlayerReload(std::string videoId, Failure cause);
    // The alive flag comes as a copy of the shared_ptr, so it can still be read after a suspension
    // that the controller did not survive. It has to be checked before any member is touched.
    QCoro::Task<> reloadVodSilently(std::shared_ptr<bool> alive, std::string videoId);
    void onVodCompleted(bool completed);
    QCoro::Task<> handleVodCompleted(int generation);
    // The previous end and the playing state are passed in because the reload itself can change
    // both.
    QCoro::Task<VodPlaylistCompletionOutcome>
    reloadVodPlaylistAfterCompletion(int generation, std::chrono::milliseconds previousEnd,
                                     bool wasPlaying);
    QCoro::Task<> replaceSeveredRenderers();
    void setValue(ZavroVideoPlayerValue value);
    void publishPlaying(bool playing);
    void publishBuffering(bool buffering);
    void publishPosition(std::chrono::milliseconds position);
    // Work remembers the generation it began with and asks again after each suspension. Work begun
    // at 4 gets false once m_sourceGeneration is 5, and everything gets false after disposal. Only
    // the source counter is compared, so a coordinator generation must not be passed here.
    bool isCurrent(int generation) const { return !m_disposed && generation == m_sourceGeneration; }
    void startDurationTimer();
    void pauseDurationTimer();
    // Lets a void method, which cannot co_await, hand over a coroutine and return at once.
    void start(QCoro::Task<> task);
    bool seeking() const;

    std::string m_id;
    ZavroLogger m_log;
    PlaybackGate m_gate;
    VideoPlayerEnvironment m_env;
    // Lives on in the copies that coroutines hold, whereas m_disposed is a member and can be read
    // only while the controller exists.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    BehaviorSubject<ZavroVideoPlayerValue> m_value{ZavroVideoPlayerValue{}};
    BehaviorSubject<bool> m_controlsVisible{true};
    BehaviorSubject<std::chrono::milliseconds> m_position{std::chrono::milliseconds{0}};
    BehaviorSubject<std::chrono::milliseconds> m_duration{std::chrono::milliseconds{0}};
    BehaviorSubject<bool> m_playing{false};
    BehaviorSubject<bool> m_buffering{false};
    // Starts as true, so isMuted reports muted until another value is published.
    BehaviorSubject<bool> m_muted{true};
    BehaviorSubject<bool> m_audioEnabled{true};
    BehaviorSubject<std::optional<ProbeProgress>> m_probe{std::nullopt};
    // Seeks are events, not a state: unlike the subjects around it, this has no starting value.
    StreamController<std::chrono::milliseconds> m_userSeeks;
    // Kept apart from showsLivestream, which compares pointers at the time of the call. A switch
    // has to update both this and m_visiblePlayer, or the stream and the getter disagree.
    BehaviorSubject<bool> m_showsLivestream{false};
    std::shared_ptr<StatefulPlayer> m_vod;
    std::shared_ptr<StatefulPlayer> m_live;
    // Holds a reference of its own to one of the two players. If m_live is replaced while visible,
    // this still points to the old player and showsLivestream turns false until the new one is set
    // here too.
    BehaviorSubject<std::shared_ptr<StatefulPlayer>> m_visiblePlayer;
    std::unique_ptr<MediaLoader> m_mediaLoader;
    std::unique_ptr<IdleRendererReleaser<StatefulPlayer>> m_idleRenderers;
    std::unique_ptr<LifecycleHandler> m_lifecycleHandler;
    std::unique_ptr<BackgroundOutputGuard> m_backgroundOutput;
    std::unique_ptr<SeekHandler> m_seekHandler;
    std::unique_ptr<VodReloadCoordinator> m_vodReload;
    std::unique_ptr<OneShotTimer> m_durationTimer;
    bool m_durationTimerRunning = false;
    std::unique_ptr<TaskSet> m_tasks;
    // Members are destroyed in reverse order of declaration, so the subscriptions go before the
    // tasks, players and subjects above. Keep them below whatever their callbacks use.
    std::vector<Subscription> m_subscriptions;
    int m_sourceGeneration = 0;
    // A separate count from m_sourceGeneration; the two numbers are not comparable.
    int m_coordinatorGeneration = 0;
    bool m_disposed = false;
    bool m_liveSourceAvailable = true;
    // These three are wall-clock times and empty until a first event is recorded, so check for a
    // value before working out an elapsed time.
    std::optional<std::chrono::system_clock::time_point> m_liveSourceLostAt;
    std::optional<std::chrono::system_clock::time_point> m_lastLiveReloadAt;
    std::optional<std::chrono::system_clock::time_point> m_lastVodReloadAt;
    // Never negative when set through setTimelineOffsetFromCoordinator, which throws for such
    // values.
    std::chrono::milliseconds m_timelineOffset{0};
    // Empty until a coordinator is installed, so the controller also has to work without hooks and
    // each use needs a check.
    std::optional<PlaybackCoordinatorBindings> m_bindings;
    Completer<> m_disposal;
};

} // namespace zavro
