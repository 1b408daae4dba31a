/*
 * Two native players, one for the archive and one for the live stream, are presented as one video
 * with a single position, duration, playing state and failure. A load runs through the media
 * loader into onLoaded, which picks the visible player; seeks run through the seek handler into
 * seekAction, which picks the archive, a reload or the live edge. Coroutines copy m_alive and test
 * it after suspending, because the controller may be gone by then, and m_sourceGeneration marks
 * queued work as stale once the source changes. With m_bindings installed, user commands and
 * player errors go to the coordinator, which drives the players through the FromCoordinator
 * methods.
 */
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/stream/stream_combinators.h"
#include "video_player/async/error_type.h"
#include "video_player/controller/archive_rules.h"
#include "video_player/controller/seek_handler.h"
#include "video_player/controller/vod_reload_coordinator.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/lifecycle/background_output_guard.h"
#include "video_player/lifecycle/lifecycle_handler.h"
#include "video_player/native/mpv_log_lines.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using std::chrono::milliseconds;
using Status = ZavroVideoPlayerStatus;

namespace {

// A live timeline grows with the clock and not through a player event, so the duration has to be
// polled.
constexpr auto durationPollInterval = milliseconds{500};
// A target less than this far from the live timeline's end belongs to the live player; at exactly
// 5 s the archive still serves it.
constexpr auto liveEdgeDistance = std::chrono::seconds{5};
// The log text in vodGapReload spells this value out as "3s", so the two change together.
constexpr auto durationWait = std::chrono::seconds{3};
// Distance kept from the end of a playlist that did not grow, so that the player is parked before
// the end and not on it.
constexpr auto unchangedPlaylistBackOff = milliseconds{500};
// Counted separately for the live and the archive player; a second error inside this span is shown
// to the user.
constexpr auto silentReloadCooldown = std::chrono::seconds{10};
/// How close to its end a paused recording counts as played out: the player holds the last
/// frame, whose time lies up to a frame or a segment's rounding before the duration.
constexpr auto playedOutDistance = milliseconds{300};

// Both timeouts mean 40 seconds: network-timeout is given in seconds, rw_timeout in microseconds.
const PlayerOptions vodOptions{
    // The demuxer's debug lines carry the open failures the native player reads from the log.
    {"msg-level", "ffmpeg=debug,lavf=debug"},
    {"demuxer-lavf-o", "loglevel=debug"},
    {"cache-pause-initial", "no"},
    {"cache-on-disk", "no"},
    {"network-timeout", "40"},
    {"stream-lavf-o", "rw_timeout=40000000"},
};

// A live_start_index of -1 makes the HLS demuxer begin at the newest segment, which keeps the
// picture near the live edge.
const PlayerOptions liveOptions{
    {"demuxer-lavf-o", "live_start_index=-1"},
    {"vd-lavc-software-fallback", "yes"},
    {"cache-on-disk", "no"},
    {"network-timeout", "40"},
    {"stream-lavf-o", "rw_timeout=40000000"},
};

// These two kinds say little about the cause, so reportFailure does not let them replace a more
// specific failure.
bool isGeneric(const Failure &failure)
{
    return failure.kind() == FailureKind::Unknown || failure.kind() == FailureKind::PlaybackOpen;
}

std::string durationText(milliseconds duration)
{
    return formatLogDuration(duration);
}

std::string failureName(const std::optional<Failure> &failure)
{
    return failure ? failure->kindName() : "null";
}

// Wraps a task that nobody awaits for its result. The arguments are taken by value because they
// must live in the coroutine frame after the caller has returned.
QCoro::Task<> logErrors(QCoro::Task<> task, ZavroLogger log, std::string label)
{
    try {
        co_await std::move(task);
    } catch (...) {
        log.warning(label + errorTypeName(std::current_exception()));
    }
}

// The shared pointers keep both players alive until their disposal ends, even if the controller is
// destroyed first.
QCoro::Task<> disposePlayers(std::shared_ptr<StatefulPlayer> vod,
                             std::shared_ptr<StatefulPlayer> live, ZavroLogger log,
                             Completer<> done)
{
    try {
        std::vector<std::function<QCoro::Task<>()>> disposers;
        disposers.emplace_back([vod] { return vod->dispose(); });
        disposers.emplace_back([live] { return live->dispose(); });
        co_await disposeAllPlayers(std::move(disposers), log);
    } catch (...) {
        log.warning("Disposing the native players failed: " +
                    errorTypeName(std::current_exception()));
    }
    // Completed after a failure too; otherwise disposeAsync would wait forever.
    done.complete();
}

// Gives a queued work something to return when the controller is gone by the time it runs.
QCoro::Task<> nothingToDo()
{
    co_return;
}

ArchiveDurationWait toArchiveWait(WaitOutcome outcome)
{
    switch (outcome) {
    case WaitOutcome::value: return ArchiveDurationWait::reached;
    case WaitOutcome::closed: return ArchiveDurationWait::closed;
    case WaitOutcome::timedOut: break;
    }
    // Reached through the break above, so a timeout is also the answer for an outcome the switch
    // does not list.
    return ArchiveDurationWait::timedOut;
}

} // namespace

ZavroVideoPlayerControllerImpl::ZavroVideoPlayerControllerImpl(PlaybackGate gate, std::string id,
                                                               VideoPlayerEnvironment env)
    : m_id(std::move(id)), m_log("PlayerController(" + m_id + ")"), m_gate(std::move(gate)),
      m_env(std::move(env)), m_tasks(std::make_unique<TaskSet>())
{
    // Checked before the pointers are dereferenced below.
    if (!m_env.facility || !m_env.lifecycle)
        throw std::invalid_argument("a player controller needs a facility and a lifecycle");
    // The players can outlive the controller, since their disposal goes on in the background.
    // Their callbacks therefore hold this shared flag and test it before using `this`.
    auto alive = m_alive;
    m_vod = StatefulPlayer::create(
        *m_env.facility, m_env.clock, vodOptions, m_id + ".vod",
        [this, alive](const std::string &videoId, const Failure &failure) {
            if (*alive)
                onVodPlayerError(videoId, failure);
        },
        [this, alive] {
            if (*alive)
                updateSize(m_vod);
        },
        [this, alive](bool completed) {
            if (*alive)
                onVodCompleted(completed);
        });
    // Unlike the archive player, the live one gets no completion callback: the end of its stream
    // is not treated as an end of the archive.
    m_live = StatefulPlayer::create(
        *m_env.facility, m_env.clock, liveOptions, m_id + ".live",
        [this, alive](const std::string &videoId, const Failure &failure) {
            if (*alive)
                onLivePlayerError(videoId, failure);
        },
        [this, alive] {
            if (*alive)
                updateSize(m_live);
        });
    // The archive player is the visible one until a load or seek decides otherwise, so
    // visiblePlayer() has an answer for the helpers created below.
    m_visiblePlayer.add(m_vod);
    m_mediaLoader = std::make_unique<MediaLoader>(
        m_live,
        [this, alive](const ProbeProgress &progress) {
            if (*alive)
                onProbeProgress(progress);
        },
        [this, alive](const VideoInfo &video) {
            if (*alive)
                onLoadStarted(video);
        },
        m_gate, m_vod, m_id, m_env.clock, m_env.probeClient);
    // Once an idle player's renderer is released, the loader must no longer count on it. The flag
    // passed on is true for the live player and false for the archive player.
    m_idleRenderers = std::make_unique<IdleRendererReleaser<StatefulPlayer>>(
        false, [](StatefulPlayer &player) { return player.releaseRenderer(); },
        [this, alive](StatefulPlayer &player) {
            if (*alive)
                m_mediaLoader->invalidateRenderer(&player == m_live.get());
        },
        m_log);
    // Evaluated at the time of each call, so the lifecycle handler notices a coordinator that is
    // installed or detached later.
    const auto bound = [this] { return m_bindings.has_value(); };
    m_lifecycleHandler = std::make_unique<LifecycleHandler>(
        *m_env.lifecycle,
        LifecycleTarget{[this] { return visiblePlayer()->isPlaying(); }, [this] { return pause(); },
                        [this] { return playAgainAfterHidden(); }},
        [this] {
            if (m_bindings && m_bindings->onAppHidden)
                m_bindings->onAppHidden();
        },
        [this] {
            if (m_bindings && m_bindings->onAppInactive)
                m_bindings->onAppInactive();
        },
        [this] {
            if (m_bindings && m_bindings->onAppResumed)
                m_bindings->onAppResumed();
        },
        bound);
    // Suspending and severing capture the players themselves, not the controller; only replacing
    // the renderers goes through `this`.
    m_backgroundOutput = std::make_unique<BackgroundOutputGuard>(
        *m_env.lifecycle, m_log, [this] { return replaceSeveredRenderers(); },
        [vod = m_vod, live = m_live](bool suspended) { return suspendBoth(vod, live, suspended); },
        [vod = m_vod, live = m_live] {
            vod->severNativeCallbacks();
            live->severNativeCallbacks();
        });
    // The handler keeps a pointer to m_position and writes the target there before the player has
    // moved. While it reports seeking, the listeners below must not overwrite that target.
    m_seekHandler = std::make_unique<SeekHandler>(
        m_position, [this](milliseconds target) { return seekAction(target); });
    m_vodReload = std::make_unique<VodReloadCoordinator>();
    // The timer is armed again by hand on each tick. The running flag is tested first, so a tick
    // that arrives after pauseDurationTimer does not restart it.
    m_durationTimer = m_env.clock.timers->createTimer([this] {
        if (!m_durationTimerRunning || m_disposed)
            return;
        m_durationTimer->start(durationPollInterval);
        updateDuration();
    });

    // Player positions are dropped during a seek, since they still describe the old place. The
    // offset maps player time to the displayed timeline: 5 s in the player with an offset of 60 s
    // is shown as 65 s.
    m_subscriptions.push_back(m_vod->positionStream().listen([this](const milliseconds &position) {
        if (visiblePlayer() == m_vod && !seeking())
            publishPosition(position + m_timelineOffset);
    }));
    // The end of buffering passes from either player, while its start counts only from the
    // visible, playing one. A hidden or paused player therefore cannot raise the spinner.
    m_subscriptions.push_back(m_vod->bufferingStream().listen([this](const bool &buffering) {
        m_log.debug(std::string("Rec Player is buffering: ") + (buffering ? "true" : "false"));
        if (!buffering || (visiblePlayer() == m_vod && m_vod->isPlaying()))
            publishBuffering(buffering);
    }));
    // The live player has no position listener; its position follows the timeline end in
    // updateDuration.
    m_subscriptions.push_back(m_live->bufferingStream().listen([this](const bool &buffering) {
        m_log.debug(std::string("Live Player is buffering: ") + (buffering ? "true" : "false"));
        if (!buffering || (visiblePlayer() == m_live && m_live->isPlaying()))
            publishBuffering(buffering);
    }));
}

ZavroVideoPlayerControllerImpl::~ZavroVideoPlayerControllerImpl()
{
    // dispose runs while the flag is still true. The flag is then cleared, so a coroutine resuming
    // later sees it and leaves before it touches members, and the task set is closed last.
    dispose();
    *m_alive = false;
    m_tasks->close();
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::suspendBoth(std::shared_ptr<StatefulPlayer> vod,
                                                          std::shared_ptr<StatefulPlayer> live,
                                                          bool suspended)
{
    // Both calls are made before the first await, so the second player does not wait for the first
    // to finish.
    auto first = vod->setPlaybackSuspended(suspended);
    auto second = live->setPlaybackSuspended(suspended);
    co_await std::move(first);
    co_await std::move(second);
}

void ZavroVideoPlayerControllerImpl::start(QCoro::Task<> task)
{
    m_tasks->start(std::move(task));
}

// The null test covers calls that arrive before the constructor has created the handler.
bool ZavroVideoPlayerControllerImpl::seeking() const
{
    return m_seekHandler && m_seekHandler->isSeeking();
}

bool ZavroVideoPlayerControllerImpl::isSeeking() const
{
    return seeking();
}

Stream<bool> ZavroVideoPlayerControllerImpl::seekingStream() const
{
    return m_seekHandler->seekingStream();
}

Stream<double> ZavroVideoPlayerControllerImpl::playbackSpeedStream() const
{
    return m_vod->rateStream();
}

// Reports how much archive a live video has; for a plain recording it yields zero, as there is no
// separate recording beside it.
Stream<milliseconds> ZavroVideoPlayerControllerImpl::recordingDurationStream() const
{
    return combineLatest(m_vod->durationStream(), m_value.stream(),
                         [](const milliseconds &duration, const ZavroVideoPlayerValue &value) {
                             return value.isLive() ? duration : milliseconds{0};
                         });
}

Stream<bool> ZavroVideoPlayerControllerImpl::showsLivestreamStream() const
{
    // The choice is made when the stream is requested. A coordinator without an override, or with
    // one that returns nothing, falls through to the controller's own flag.
    if (m_bindings && m_bindings->showsLivestreamOverride) {
        if (auto stream = m_bindings->showsLivestreamOverride())
            return *stream;
    }
    return m_showsLivestream.stream();
}

QCoro::Task<Result<void>> ZavroVideoPlayerControllerImpl::load(VideoInfo video,
                                                               std::optional<milliseconds> seek,
                                                               bool autoplay)
{
    return loadVideo(std::move(video), autoplay, seek);
}

QCoro::Task<Result<void>>
ZavroVideoPlayerControllerImpl::loadVideo(VideoInfo video, bool autoplay,
                                          std::optional<milliseconds> seek)
{
    auto alive = m_alive;
    if (m_disposed)
        co_return Failure::cancelled("Media loader disposed.");
    m_log.info("Loading video '" + video.id +
               "'. Previous state: " + zavroVideoPlayerStatusName(value().status));
    // Worked out before the load, because onLoadStarted replaces value(). If a live video shown at
    // 90 s is loaded again under the same id as a recording, and no seek is given, it resumes at
    // 90 s. An explicit seek wins.
    auto target = seek;
    if (!seek && !video.isLive() && value().isLive() && value().video->id == video.id &&
        position() > milliseconds{0}) {
        target = position();
        m_log.info("Live→VOD switch for \"" + video.id + "\": resuming VOD at last live position " +
                   durationText(*target));
    }
    Result<void> result{};
    try {
        result = co_await m_mediaLoader->load(video);
    } catch (...) {
        const auto error = std::current_exception();
        if (!*alive)
            co_return Failure::cancelled("Media loader disposed.");
        // An exception from the loader becomes an ordinary failure that is both published and
        // returned, so callers need to handle just the Result.
        const auto failure = Failure::playbackOpen("Playback setup failed.")
                                 .withSupportData({{"details", errorTypeName(error)}});
        reportFailure(video.id, failure);
        co_return failure;
    }
    if (!*alive)
        co_return result;
    co_return co_await onLoaded(autoplay, std::move(result), video.isLive(), video, target);
}

// Common end of a user's load and a coordinator's open. With surfaceFailure false, the failure is
// returned but not published, leaving the decision to the coordinator.
QCoro::Task<Result<void>> ZavroVideoPlayerControllerImpl::onLoaded(bool autoplay,
                                                                   Result<void> result, bool live,
                                                                   VideoInfo video,
                                                                   std::optional<milliseconds> seek,
                                                                   bool surfaceFailure)
{
    auto alive = m_alive;
    m_log.debug("Loading result for video '" + video.id +
                "': " + (result.ok() ? std::string("success") : result.failure().kindName()));
    if (result.ok()) {
        setVisiblePlayer(live ? m_live : m_vod);
        publishPlaying(visiblePlayer()->isPlaying());
        // The visible player may have changed, so the volumes are dealt out again: silence for the
        // hidden one, the user's choice for the visible one.
        start(setMuting(m_muted.value()));
        startDurationTimer();
        updateDuration();
        // Without a coordinator this returns once the target is queued, not when the seek has
        // finished.
        if (seek)
            co_await seekTo(*seek);
        if (autoplay && *alive) {
            try {
                co_await visiblePlayer()->play();
            } catch (...) {
                if (*alive)
                    m_log.warning("Playing after the load failed: " +
                                  errorTypeName(std::current_exception()));
            }
        }
        if (!*alive || m_disposed)
            co_return result;
        publishPlaying(autoplay);
        // Must come before updateDuration below, which yields zero for any status but kSuccess.
        setValue({Status::kSuccess, video, value().failure});
        // A live video starts at its edge, so the position is set to the timeline's end. The seek
        // test is repeated because updateDuration notifies listeners, and a seek's target must not
        // be overwritten.
        if (live && !seeking()) {
            updateDuration();
            if (!seeking())
                publishPosition(duration());
        }
        // Does nothing while the timer runs; it matters if the timer was stopped during the awaits
        // above.
        startDurationTimer();
        co_return result;
    }
    // A cancelled load is not an error for the user, so the published state is left as it is.
    if (result.failure().kind() == FailureKind::Cancelled) {
        m_log.debug("Silently cancelled video loading");
        co_return result;
    }
    if (surfaceFailure)
        reportFailure(video.id, result.failure());
    else
        m_log.debug("Returning coordinated renderer failure to the coordinator.");
    co_return result;
}

void ZavroVideoPlayerControllerImpl::onLoadStarted(const VideoInfo &video)
{
    // Completion work queued for the previous source compares its generation with this and drops
    // out.
    ++m_sourceGeneration;
    m_vodReload->resetUnchangedEnd();
    m_probe.add(std::nullopt);
    // The cooldowns belong to the source: a new video may attempt a silent reload at once, even if
    // the last one has just used its own.
    m_lastLiveReloadAt.reset();
    m_lastVodReloadAt.reset();
    start(logErrors(visiblePlayer()->pause(), m_log, "Pausing before a load failed: "));
    publishPlaying(false);
    publishBuffering(false);
    setValue({Status::kLoading, video, std::nullopt});
}

void ZavroVideoPlayerControllerImpl::onProbeProgress(const ProbeProgress &progress)
{
    // Only the waiting phase is published; other progress clears the value, so the notice goes
    // away.
    if (std::holds_alternative<ProbeWaiting>(progress))
        m_probe.add(progress);
    else
        m_probe.add(std::nullopt);
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::play()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    if (m_bindings) {
        co_await m_bindings->play();
        co_return;
    }
    // With the timeline at 100 s, a live picture paused at 97 s is 3 s behind and reopens at the
    // edge. Paused at 90 s it is 10 s behind, so play goes on from 90 s in the archive. The
    // archive is also used when no live source answers.
    if (visiblePlayer() == m_vod) {
        m_log.info("Playing VOD");
        co_await m_vod->play();
    } else if (duration() - position() < liveEdgeDistance && m_liveSourceAvailable) {
        m_log.info("Playing by reloading Live Stream");
        try {
            co_await m_live->reload(true, false);
        } catch (...) {
            if (*alive)
                m_log.warning("Reloading the live stream failed: " +
                              errorTypeName(std::current_exception()));
        }
    } else {
        m_log.info("Playing by switching to VOD at position " + durationText(position()));
        // Called directly and not through the seek handler, because the switch to the archive has
        // to be complete before play is called on it.
        co_await seekAction(position());
        if (!*alive)
            co_return;
        co_await m_vod->play();
    }
    if (*alive && !m_disposed)
        publishPlaying(true);
}

// Used by the lifecycle handler to resume. Whatever does not show a live picture with a working
// source takes the ordinary play path.
QCoro::Task<> ZavroVideoPlayerControllerImpl::playAgainAfterHidden()
{
    auto alive = m_alive;
    // While the App was out of sight the live edge moved on and the loopback server rested, so
    // the live stream's connection may be gone: a live picture opens the stream again at its
    // edge instead of going on from where it stood (or falling back to the archive there).
    if (m_disposed || m_bindings || !value().isLive() || visiblePlayer() != m_live ||
        !m_liveSourceAvailable) {
        co_await play();
        co_return;
    }
    // A reopen already under way lands at the edge too.
    if (m_live->status() == PlayerStatus::kLoading)
        co_return;
    m_log.info("Visible again: reopening the live stream at its edge");
    try {
        co_await m_live->reload(true, false);
    } catch (...) {
        if (*alive)
            m_log.warning("Reopening the live stream failed: " +
                          errorTypeName(std::current_exception()));
        // Nothing is published after a failed reopening, so the playing state does not claim a
        // running picture.
        co_return;
    }
    if (*alive && !m_disposed) {
        publishPlaying(true);
        // The duration is brought up to date first, because the position is then set to it.
        updateDuration();
        if (!seeking())
            publishPosition(duration());
    }
}

// With a coordinator installed, publishing the paused state is left to it; otherwise it is
// published once the visible player has finished pausing.
QCoro::Task<> ZavroVideoPlayerControllerImpl::pause()
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    if (m_bindings) {
        co_await m_bindings->pause();
        co_return;
    }
    m_log.info("Pausing video");
    co_await visiblePlayer()->pause();
    if (*alive && !m_disposed)
        publishPlaying(false);
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::playOrPause()
{
    // Asks the player itself and not m_playing, which may still differ from what the player does.
    if (visiblePlayer()->isPlaying()) {
        co_await pause();
        co_return;
    }
    // A recording played to its end starts over, as a scene's window does; a live video's end
    // is its live edge, where play goes on.
    const auto end = duration();
    // A duration of zero means it is not known yet and must not count as an end. With a 60000 ms
    // recording the limit is 59700 ms: play at 59750 ms starts over, play at 59500 ms goes on.
    if (!value().isLive() && value().isSeekable() && end > milliseconds{0} &&
        position() >= end - playedOutDistance) {
        auto alive = m_alive;
        m_log.info("Playing from the start: the video stood at its end");
        co_await seekTo(milliseconds{0});
        if (!*alive || m_disposed)
            co_return;
    }
    co_await play();
}

// The coordinator is given the position as displayed. Without one, the target goes into the seek
// handler, which may replace it with a newer one before it runs.
QCoro::Task<> ZavroVideoPlayerControllerImpl::seekTo(milliseconds target)
{
    if (m_bindings) {
        co_await m_bindings->seekToDisplayedPosition(target);
        co_return;
    }
    if (!m_disposed)
        m_seekHandler->seekTo(target);
}

void ZavroVideoPlayerControllerImpl::markUserSeek(milliseconds position)
{
    m_userSeeks.add(position);
}

// Not a coroutine: listeners of the user's seeks are told before the seek itself is requested.
QCoro::Task<> ZavroVideoPlayerControllerImpl::userSeekTo(milliseconds position)
{
    markUserSeek(position);
    return seekTo(position);
}

// With a duration of 60 s, -2 s becomes 0 and 75 s becomes 60 s. With an unknown duration of zero
// there is no upper bound, so 75 s stays.
milliseconds ZavroVideoPlayerControllerImpl::clampSeekTarget(milliseconds target) const
{
    if (target < milliseconds{0})
        return milliseconds{0};
    const auto end = duration();
    if (end > milliseconds{0} && target > end)
        return end;
    return target;
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::seekAction(milliseconds target)
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    // A seek leaves the place where the player was held, so reaching that same end again deserves
    // a new check.
    m_vodReload->resetUnchangedEnd();
    if (value().isLive() && !m_liveSourceAvailable) {
        co_await seekWithoutLiveSource(target);
        co_return;
    }
    // Has to come before the clamp, which would cut the target back to the old end. A successful
    // reopening updates the duration, so the clamp then works with the new end; after a failed one
    // it uses the old.
    if (value().video && growingArchiveSeekReopens(m_vod->duration(), value().video->growing,
                                                   value().isLive(), target)) {
        co_await reopenGrowingArchive(target);
        if (!*alive || m_disposed)
            co_return;
    }
    target = clampSeekTarget(target);
    if (value().isLive()) {
        co_await seekLiveOrVod(target);
        co_return;
    }
    m_log.debug("Seeking vod player to " + durationText(target));
    co_await seekVodAndShow(target);
}

// The seek is awaited before the switch, so when the live player was visible its picture stays
// until the archive stands at the target.
QCoro::Task<> ZavroVideoPlayerControllerImpl::seekVodAndShow(milliseconds target)
{
    auto alive = m_alive;
    co_await m_vod->seek(target);
    if (*alive && !m_disposed)
        co_await showVodPlayer();
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::seekLiveOrVod(milliseconds target)
{
    // Suppose the timeline ends at 100 s and the loaded archive at 92 s. A target of 97 s is 3 s
    // from the edge and goes live, 94 s falls into the gap and needs a reload, and 80 s is sought
    // directly.
    const auto gap = duration() - target;
    if (gap < liveEdgeDistance) {
        m_log.info("Seeking to current duration: Activate Livestream player");
        co_await showLivestream();
        co_return;
    }
    if (target >= m_vod->duration()) {
        co_await vodGapReload(target);
        co_return;
    }
    m_log.debug("Seeking vod player to " + durationText(target));
    co_await seekVodAndShow(target);
}

QCoro::Task<ArchiveDurationWait>
ZavroVideoPlayerControllerImpl::awaitArchiveDuration(milliseconds target)
{
    // Strictly greater: a duration equal to the target would still put the seek at the very end of
    // the archive.
    const auto beyond = [target](const milliseconds &d) { return d > target; };
    auto stream = m_vod->currentDurationStream();
    const auto waited = co_await waitForValue(stream, beyond, m_env.clock, durationWait);
    co_return toArchiveWait(waited.outcome);
}

// Handles a target that has been broadcast but is not yet in the loaded playlist. It reloads,
// waits a limited time for the archive to grow, and otherwise stays on or goes to the live
// picture.
QCoro::Task<> ZavroVideoPlayerControllerImpl::vodGapReload(milliseconds target)
{
    auto alive = m_alive;
    m_log.info("Seeking into vod player gap - reload vod player");
    try {
        // The archive goes on playing only if it was the one being watched; behind a live picture
        // it is reloaded paused.
        co_await m_vod->reload(visiblePlayer() == m_vod && m_playing.value(), false);
    } catch (...) {
        if (!*alive)
            co_return;
        // A failed reload does not end the seek: the duration checks below decide what can still
        // be reached.
        m_log.warning("Seeking into player gap failed: " + errorTypeName(std::current_exception()));
    }
    if (!*alive || m_disposed)
        co_return;
    m_log.debug("Duration of vod player after reload: " + durationText(m_vod->duration()));
    if (target >= m_vod->duration()) {
        const auto outcome = co_await awaitArchiveDuration(target);
        if (!*alive || m_disposed)
            co_return;
        // A closed stream means the player is gone, so neither a seek nor a switch follows.
        if (outcome == ArchiveDurationWait::closed) {
            m_log.info("VOD Player went away while seeking to " + durationText(target));
            co_return;
        }
        if (outcome == ArchiveDurationWait::timedOut)
            m_log.info("VOD Player duration did not catch up to " + durationText(target) +
                       " within 3s");
    }
    // Tests the duration itself and not the outcome of the wait, which also covers a reload that
    // was sufficient without waiting.
    if (target < m_vod->duration()) {
        co_await seekVodAndShow(target);
        co_return;
    }
    m_log.info("VOD Player duration " + durationText(m_vod->duration()) +
               " not sufficient for requested position " + durationText(target) +
               ". Staying on or going live.");
    co_await fallBackFromUnreachableArchive();
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::reopenGrowingArchive(milliseconds target)
{
    auto alive = m_alive;
    m_log.info("Seek to " + durationText(target) + " behind the loaded end " +
               durationText(m_vod->duration()) + " of a growing archive: opening it again.");
    try {
        co_await m_vod->reload(visiblePlayer() == m_vod && m_playing.value(), false);
    } catch (...) {
        if (*alive)
            m_log.warning("Opening the growing archive again failed: " +
                          errorTypeName(std::current_exception()));
        // The caller goes on after this and clamps the target to the end it already knew.
        co_return;
    }
    if (!*alive || m_disposed)
        co_return;
    if (target >= m_vod->duration()) {
        const auto outcome = co_await awaitArchiveDuration(target);
        if (!*alive || m_disposed)
            co_return;
        if (outcome != ArchiveDurationWait::reached)
            m_log.info("The archive opened again ends at " + durationText(m_vod->duration()) +
                       ", before " + durationText(target) + ".");
    }
    // seekAction clamps against this value right after returning.
    updateDuration();
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::seekWithoutLiveSource(milliseconds target)
{
    target = clampSeekTarget(target);
    // Qualified to reach the free function of the same name, which picks the landing place from
    // the archive's duration.
    const auto landing = zavro::seekWithoutLiveSource(m_vod->duration(), target);
    if (!landing) {
        m_log.info("No source of the live video answers and no archive is loaded: the seek to " +
                   durationText(target) + " stays where the player is.");
        // The seek handler has already shown the target as the position. As no seek follows, the
        // true position is put back.
        publishPosition(visiblePlayer() == m_vod ? m_vod->position() + m_timelineOffset
                                                 : duration());
        co_return;
    }
    if (landing->clamped)
        m_log.info("No source of the live video answers: the seek to " + durationText(target) +
                   " lands at " + durationText(landing->position) +
                   ", the end of the loaded archive.");
    co_await seekVodAndShow(landing->position);
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::fallBackFromUnreachableArchive()
{
    // If the live player is visible already, there is nothing to fall back to and it stays as it
    // is.
    if (visiblePlayer() == m_vod)
        co_await showLivestream();
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::showLivestream()
{
    if (m_bindings) {
        co_await m_bindings->showLiveEdge();
        co_return;
    }
    co_await showLivestreamGuarded(std::nullopt);
}

// `expected` ties the switch to one source: if another is loaded during an await, the rest is
// dropped. Without it, only destruction or disposal stops the sequence.
QCoro::Task<> ZavroVideoPlayerControllerImpl::showLivestreamGuarded(std::optional<int> expected)
{
    auto alive = m_alive;
    const auto stale = [&] {
        // The alive flag comes first, since the remaining operands read members of the controller.
        return !*alive || m_disposed || (expected && m_sourceGeneration != *expected);
    };
    if (stale() || !value().isLive())
        co_return;
    // A live picture that plays is left alone; a paused one is reopened, so that it continues at
    // the edge and not where it stopped.
    if (visiblePlayer() == m_live) {
        if (m_playing.value())
            co_return;
        co_await m_live->reload(true, false);
        if (stale())
            co_return;
        m_vodReload->resetUnchangedEnd();
        publishPlaying(true);
        co_return;
    }
    co_await m_vod->pause();
    if (stale())
        co_return;
    // The speed applies to the archive player and is the one reported to listeners, so it must be
    // back at 1.0 before the live picture takes over.
    co_await setPlaybackSpeed(1.0);
    if (stale())
        co_return;
    co_await m_live->reload(true, false);
    if (stale())
        co_return;
    // The switch waits for the reload, so a reload that fails leaves the archive visible.
    setVisiblePlayer(m_live);
    m_vodReload->resetUnchangedEnd();
    publishPlaying(true);
    // Repeated after the switch, because setMuting derives from the visible player which one is to
    // be silent.
    co_await setMuting(m_muted.value());
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::showVodPlayer()
{
    auto alive = m_alive;
    if (visiblePlayer() == m_vod)
        co_return;
    // The playing state moves with the picture: a playing live stream is paused and the archive
    // started in its place. If the live player was not playing, the archive is not started.
    if (m_live->isPlaying()) {
        co_await m_live->pause();
        if (!*alive || m_disposed)
            co_return;
        co_await m_vod->play();
        if (!*alive || m_disposed)
            co_return;
        publishPlaying(true);
    }
    setVisiblePlayer(m_vod);
    m_vodReload->resetUnchangedEnd();
    co_await setMuting(m_muted.value());
}

void ZavroVideoPlayerControllerImpl::setVisiblePlayer(const std::shared_ptr<StatefulPlayer> &player)
{
    // Read before the new player is published, so that the previous one can be compared and handed
    // to the renderer release.
    const auto previous = visiblePlayer();
    if (previous != player)
        m_log.info("Visible player is now " + player->name() +
                   " (playing=" + (player->isPlaying() ? "true" : "false") + ")");
    m_visiblePlayer.add(player);
    m_idleRenderers->onVisibleChanged(*player, previous.get());
    const bool live = player == m_live;
    if (m_showsLivestream.value() != live)
        m_showsLivestream.add(live);
}

double ZavroVideoPlayerControllerImpl::playbackSpeed() const
{
    return m_vod->rate();
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::setPlaybackSpeed(double speed)
{
    auto alive = m_alive;
    // Speed belongs to the archive player alone; the live player's rate is not touched here.
    if (m_disposed || m_vod->rate() == speed)
        co_return;
    co_await m_vod->setRate(speed);
    if (!*alive || m_disposed)
        co_return;
    // Silences the player without changing m_muted, so a return to 1.0 restores what the user had
    // chosen.
    if (speed != 1.0)
        co_await m_vod->setVolume(0);
    else
        co_await setMuting(m_muted.value());
}

void ZavroVideoPlayerControllerImpl::toggleMuting(bool mute)
{
    start(toggleMutingAsync(mute));
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::toggleMutingAsync(std::optional<bool> mute)
{
    if (m_disposed)
        co_return;
    // Without a value the current state is inverted.
    co_await setMuting(mute.value_or(!m_muted.value()));
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::setAudioEnabled(bool enabled)
{
    if (m_disposed || m_audioEnabled.value() == enabled)
        co_return;
    m_audioEnabled.add(enabled);
    // Turning audio off also sets the muted flag. Turning it on again therefore stays silent until
    // someone unmutes.
    if (!enabled)
        co_await setMuting(true);
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::setMuting(bool mute)
{
    auto alive = m_alive;
    if (m_disposed)
        co_return;
    const auto visible = visiblePlayer();
    const auto invisible = visible == m_vod ? m_live : m_vod;
    // The hidden player is silenced first, so the two are not heard together when the visible one
    // is turned up.
    co_await invisible->setVolume(0);
    if (!*alive || m_disposed)
        co_return;
    // Disabled audio wins over a request to unmute.
    const bool effective = mute || !m_audioEnabled.value();
    // Audio stays silent while playing at another speed or backward.
    if (!effective && visible->rate() != 1.0)
        co_return;
    // Comes after the speed check, so an unmute refused because of the speed leaves the flag
    // unchanged.
    if (m_muted.value() != effective)
        m_muted.add(effective);
    co_await visible->setVolume(effective ? 0 : 100);
}

bool ZavroVideoPlayerControllerImpl::isPlaying() const
{
    return m_playing.value();
}

// The player's own state, whereas isPlaying returns the published one, which can be set ahead of
// or after the player.
bool ZavroVideoPlayerControllerImpl::isVisiblePlayerPlaying() const
{
    return visiblePlayer()->isPlaying();
}

milliseconds ZavroVideoPlayerControllerImpl::position() const
{
    return m_position.value();
}

void ZavroVideoPlayerControllerImpl::startDurationTimer()
{
    if (m_disposed || m_durationTimerRunning)
        return;
    // Set before the timer is armed, because the tick does nothing while the flag is false.
    m_durationTimerRunning = true;
    m_durationTimer->start(durationPollInterval);
}

void ZavroVideoPlayerControllerImpl::pauseDurationTimer()
{
    m_durationTimerRunning = false;
    m_durationTimer->stop();
}

// A stream that started 300 s ago with a latency of 8 s ends at 292 s. If its source was lost 200
// s after the start, the end stays at 192 s until a source answers again.
milliseconds ZavroVideoPlayerControllerImpl::liveTimelineEnd() const
{
    const auto &video = value().video;
    if (!video || !video->startTime)
        return milliseconds{0};
    auto now = m_env.clock.now();
    // Takes the earlier of the two times, so a clock that stands before the moment of loss does
    // not lengthen the timeline.
    if (!m_liveSourceAvailable && m_liveSourceLostAt && *m_liveSourceLostAt < now)
        now = *m_liveSourceLostAt;
    const auto end =
        std::chrono::duration_cast<milliseconds>(now - *video->startTime) - video->latencyOrZero();
    // Negative when the start lies ahead or less time has passed than the latency; the timeline is
    // then empty.
    return end < milliseconds{0} ? milliseconds{0} : end;
}

void ZavroVideoPlayerControllerImpl::updateDuration()
{
    if (m_disposed)
        return;
    std::optional<milliseconds> override;
    if (m_bindings && m_bindings->durationOverride)
        override = m_bindings->durationOverride();
    milliseconds next{0};
    // The order sets the priority: outside kSuccess the duration is zero even with an override,
    // and an override beats both the live timeline and the archive's length.
    if (value().status != Status::kSuccess)
        next = milliseconds{0};
    else if (override)
        next = *override;
    else if (value().isLive())
        next = liveTimelineEnd();
    else
        next = m_vod->duration() + m_timelineOffset;
    // An unchanged duration ends the call here, so neither the block nor the live position is
    // touched.
    if (next == duration())
        return;
    m_duration.add(next);
    // Compares the player's own duration without the timeline offset, because the blocked end was
    // recorded that way too.
    m_vodReload->resetUnless(m_vod->duration(), m_sourceGeneration);
    // A playing live picture stands at the edge by definition, so its position moves along with
    // the duration.
    if (visiblePlayer() == m_live && m_live->isPlaying() && !seeking())
        publishPosition(next);
}

void ZavroVideoPlayerControllerImpl::updateSize(const std::shared_ptr<StatefulPlayer> &player)
{
    // The hidden player may hold a picture of another size, which must not change the visible
    // video's shape.
    if (m_disposed || player != visiblePlayer())
        return;
    const auto size = player->size();
    if (!size || !size->isPositive())
        return;
    m_log.debug("Size loaded: " + std::to_string(int(size->width)) + "x" +
                std::to_string(int(size->height)));
    // The size is stored in a copy of the video that replaces the whole value, so listeners hear
    // of it through the value stream.
    if (value().video && value().video->size != *size) {
        auto video = *value().video;
        video.size = *size;
        setValue({value().status, video, value().failure});
    }
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::pauseBoth()
{
    auto first = m_vod->pause();
    auto second = m_live->pause();
    co_await std::move(first);
    co_await std::move(second);
}

void ZavroVideoPlayerControllerImpl::reportFailure(const std::string &videoId,
                                                   const Failure &failure)
{
    const auto &current = value();
    // Players report asynchronously, so an error can arrive for a video that has since been
    // replaced.
    if (!current.video || current.video->id != videoId) {
        m_log.info("Received failure for video '" + videoId + "', but current video is '" +
                   (current.video ? current.video->id : std::string("null")) +
                   "'. Drop failure report.");
        return;
    }
    // During a load the failure goes to the loader, which owns that attempt, instead of being
    // published here.
    if (!current.failure && m_mediaLoader->isLoading()) {
        m_log.info("Received failure for video '" + videoId +
                   "', trigger stop loading this video.");
        m_mediaLoader->setFailure(videoId, failure);
        return;
    }
    if (!current.failure) {
        m_log.info("Received failure for video '" + videoId + "', pausing players for retry.");
        m_mediaLoader->invalidateLoadedVideo(videoId);
        // Makes completion work queued for the failed source stale, so it cannot reload or resume
        // behind the error.
        ++m_sourceGeneration;
        m_vodReload->resetUnchangedEnd();
        start(logErrors(pauseBoth(), m_log, "Failed to pause players before retry: "));
        pauseDurationTimer();
        publishPlaying(false);
        publishBuffering(false);
    } else {
        // A Network failure already set survives a later Unknown one, whereas Unknown gives way to
        // Network. Between two generic or two specific failures the newer one is shown.
        const bool keep = isGeneric(failure) && !isGeneric(*current.failure);
        m_log.info(std::string("Received ") + failure.kindName() + " for video '" + videoId +
                   "', but " + current.failure->kindName() + " is already set. " +
                   (keep ? "Keeping existing." : "Updating."));
        if (keep)
            return;
    }
    // The video is kept beside the failure, so it is still known which one failed.
    setValue({Status::kFailure, value().video, failure});
}

void ZavroVideoPlayerControllerImpl::setFailure(const std::string &videoId, const Failure &failure)
{
    if (!value().video || value().video->id != videoId) {
        m_log.info("Received failure for video '" + videoId + "', but current video is '" +
                   (value().video ? value().video->id : std::string("null")) +
                   "'. Drop failure report.");
        return;
    }
    // Differs from reportFailure in that a load under way receives the failure even if one is
    // already set.
    if (m_mediaLoader->isLoading()) {
        m_log.info("Received failure for video '" + videoId +
                   "', trigger stop loading this video.");
        m_mediaLoader->setFailure(videoId, failure);
        return;
    }
    reportFailure(videoId, failure);
}

void ZavroVideoPlayerControllerImpl::setSourceError(const Failure &failure)
{
    m_log.info(std::string("Setting source error: ") + failure.kindName());
    ++m_sourceGeneration;
    m_vodReload->resetUnchangedEnd();
    start(logErrors(pauseBoth(), m_log, "Failed to pause players before retry: "));
    pauseDurationTimer();
    publishPlaying(false);
    publishBuffering(false);
    // No video belongs to this failure, so there is no id to match and whatever was shown is
    // dropped.
    setValue({Status::kFailure, std::nullopt, failure});
}

void ZavroVideoPlayerControllerImpl::onLivePlayerError(const std::string &videoId,
                                                       const Failure &failure)
{
    // Ignored during a load, unlike an archive error, which still goes on to reportFailure.
    if (m_disposed || m_mediaLoader->isLoading())
        return;
    if (m_bindings) {
        if (m_bindings->onRendererFailure)
            m_bindings->onRendererFailure(failure);
        return;
    }
    if (value().video && value().video->id == videoId && value().isLive()) {
        const auto now = m_env.clock.now();
        // A first error reloads silently, another 4 s later is surfaced, and one 12 s after the
        // first is again met with a reload.
        if (!m_lastLiveReloadAt || now - *m_lastLiveReloadAt >= silentReloadCooldown) {
            // Stamped before the reload starts, so an error raised by that reload already falls
            // inside the cooldown.
            m_lastLiveReloadAt = now;
            m_log.info(std::string("Live player ") + failure.kindName() + " for '" + videoId +
                       "' — attempting silent reload before surfacing.");
            start(attemptLivePlayerReload(videoId, failure));
            return;
        }
        m_log.warning(std::string("Live player ") + failure.kindName() + " for '" + videoId +
                      "' inside cooldown — surfacing.");
    }
    reportFailure(videoId, failure);
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::attemptLivePlayerReload(std::string videoId,
                                                                      Failure cause)
{
    auto alive = m_alive;
    try {
        co_await m_live->reload(m_playing.value(), false);
    } catch (...) {
        if (!*alive || m_disposed)
            co_return;
        m_log.warning("Silent reload of live player for '" + videoId +
                      "' failed: " + errorTypeName(std::current_exception()));
        // The original error is reported, not the one from the reload, and only if the same video
        // is still current.
        if (value().video && value().video->id == videoId)
            reportFailure(videoId, cause);
    }
}

void ZavroVideoPlayerControllerImpl::onVodPlayerError(const std::string &videoId,
                                                      const Failure &failure)
{
    if (m_disposed)
        return;
    const bool loading = m_mediaLoader->isLoading();
    if (m_bindings && !loading) {
        if (m_bindings->onRendererFailure)
            m_bindings->onRendererFailure(failure);
        return;
    }
    // Of the archive player's errors only Network ones are retried silently; other kinds and
    // errors during a load are reported directly.
    if (!loading && value().video && value().video->id == videoId &&
        failure.kind() == FailureKind::Network) {
        const auto now = m_env.clock.now();
        if (!m_lastVodReloadAt || now - *m_lastVodReloadAt >= silentReloadCooldown) {
            m_lastVodReloadAt = now;
            m_log.info("VOD player NetworkFailure for '" + videoId +
                       "' — attempting silent reload before surfacing.");
            start(attemptVodPlayerReload(videoId, failure));
            return;
        }
        m_log.warning("VOD player NetworkFailure for '" + videoId +
                      "' inside cooldown — surfacing.");
    }
    reportFailure(videoId, failure);
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::attemptVodPlayerReload(std::string videoId,
                                                                     Failure cause)
{
    auto alive = m_alive;
    try {
        // The work may wait behind a completion still being handled, so it carries the alive flag
        // with it and checks it when its turn comes.
        VodReloadCoordinator::Work work = [this, alive, videoId] {
            return reloadVodSilently(alive, videoId);
        };
        auto queued = m_vodReload->runError(std::move(work));
        co_await std::move(queued);
    } catch (...) {
        if (!*alive || m_disposed)
            co_return;
        m_log.warning("Silent reload of VOD player for '" + videoId +
                      "' failed: " + errorTypeName(std::current_exception()));
        if (value().video && value().video->id == videoId)
            reportFailure(videoId, cause);
    }
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::reloadVodSilently(std::shared_ptr<bool> alive,
                                                                std::string videoId)
{
    // The conditions are tested again here because the video may have changed while the work was
    // queued.
    if (!*alive || m_disposed || !value().video || value().video->id != videoId)
        co_return;
    m_vodReload->resetUnchangedEnd();
    // The playing state is read when the reload starts, so a pause made while waiting in the queue
    // is respected.
    co_await m_vod->reload(m_playing.value(), true);
}

void ZavroVideoPlayerControllerImpl::onVodCompleted(bool completed)
{
    if (!completed || m_disposed)
        return;
    if (m_bindings) {
        if (m_bindings->onRendererCompleted)
            m_bindings->onRendererCompleted(m_vod->duration());
        return;
    }
    // Recorded at the time of the event. The handler compares it later to see whether the
    // completion still concerns the current source.
    const int generation = m_sourceGeneration;
    auto alive = m_alive;
    VodReloadCoordinator::Work work = [this, alive, generation] {
        return *alive ? handleVodCompleted(generation) : nothingToDo();
    };
    start(m_vodReload->runCompletion(generation, std::move(work)));
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::handleVodCompleted(int generation)
{
    auto alive = m_alive;
    // A completion also loses its meaning once the live player is visible, for the user has left
    // the archive.
    if (!isCurrent(generation) || visiblePlayer() != m_vod) {
        m_log.debug("Ignoring stale VOD completion for generation " + std::to_string(generation) +
                    " (current=" + std::to_string(m_sourceGeneration) +
                    ", visible=" + visiblePlayer()->name() + ").");
        co_return;
    }
    try {
        VodCompletionAction action = VodCompletionAction::stop;
        // With a live timeline at 100 s, an archive that stops at 98 s leads to the live picture,
        // while one that stops at 90 s has its playlist reloaded. Without a live source playback
        // stops, as it does for a recording that no longer grows.
        if (value().isLive())
            action = !m_liveSourceAvailable ? VodCompletionAction::stop
                     : duration() - m_vod->position() >= liveEdgeDistance
                         ? VodCompletionAction::reloadPlaylist
                         : VodCompletionAction::goLive;
        else if (value().video && value().video->growing)
            action = VodCompletionAction::reloadPlaylist;
        if (action == VodCompletionAction::stop) {
            m_log.info(value().isLive() ? "VOD Player reached the end of the archive; no source of "
                                          "the live video answers, holding there."
                                        : "VOD Player completed Playback");
            publishPlaying(false);
            publishBuffering(false);
            co_return;
        }
        const auto end = m_vod->duration();
        // Prevents a loop: play from the held place soon reaches the same end, which would
        // otherwise start another reload.
        if (m_vodReload->isUnchangedEndBlocked(end, generation)) {
            m_log.info("Ignoring VOD completion at unchanged blocked playlist end " +
                       durationText(end) + " for generation " + std::to_string(generation) + ".");
            co_return;
        }
        if (action == VodCompletionAction::goLive) {
            m_log.info("VOD Player reached end of its playlist near current live stream. Switch "
                       "to live stream.");
            co_await showLivestreamGuarded(generation);
            co_return;
        }
        m_log.info("VOD Player reached playlist end " + durationText(end) +
                   ". Reloading once to check for an extended playlist.");
        // Saved before the paused state is published, as it decides whether playback resumes after
        // growth.
        const bool wasPlaying = m_playing.value();
        publishPlaying(false);
        const auto outcome = co_await reloadVodPlaylistAfterCompletion(generation, end, wasPlaying);
        if (!*alive)
            co_return;
        switch (outcome) {
        case VodPlaylistCompletionOutcome::grew:
            m_vodReload->resetUnchangedEnd();
            m_log.info("VOD playlist grew from " + durationText(end) + " to " +
                       durationText(m_vod->duration()) + "; continuing at the previous end.");
            if (wasPlaying)
                publishPlaying(true);
            break;
        case VodPlaylistCompletionOutcome::unchanged:
            // Records the duration after the reload, which may be shorter than before, because the
            // next completion compares against that value.
            m_vodReload->blockUnchangedEnd(m_vod->duration(), generation);
            m_log.info("VOD playlist did not grow beyond " + durationText(end) +
                       ". Holding paused before the unchanged playlist end.");
            publishPlaying(false);
            publishBuffering(false);
            break;
        // The published state now belongs to another source and is left alone.
        case VodPlaylistCompletionOutcome::stale:
            m_log.info("Discarding VOD completion reload after source generation changed.");
            break;
        }
    } catch (...) {
        if (*alive)
            m_log.warning("VOD completion handling failed: " +
                          errorTypeName(std::current_exception()));
    }
}

QCoro::Task<VodPlaylistCompletionOutcome>
ZavroVideoPlayerControllerImpl::reloadVodPlaylistAfterCompletion(int generation,
                                                                 milliseconds previousEnd,
                                                                 bool wasPlaying)
{
    auto alive = m_alive;
    const auto current = [&] { return *alive && isCurrent(generation); };
    // Reloaded paused, so nothing plays before it is known whether the playlist has grown.
    co_await m_vod->reload(false, false);
    if (!current())
        co_return VodPlaylistCompletionOutcome::stale;
    // When the playlist has grown within the wait, the player is already placed at the previous
    // end and merely has to be started.
    const bool grown = co_await m_vod->seekAfterDurationGrowth(previousEnd, durationWait);
    if (!current())
        co_return VodPlaylistCompletionOutcome::stale;
    if (grown) {
        if (wasPlaying)
            co_await m_vod->play();
        co_return current() ? VodPlaylistCompletionOutcome::grew
                            : VodPlaylistCompletionOutcome::stale;
    }
    const auto smaller = std::min(m_vod->duration(), previousEnd);
    // If the end was 60000 ms and the reload gives 59800 ms, the player is held at 59300 ms. A
    // playlist of 400 ms is shorter than the back-off and is held at 0.
    const auto hold =
        smaller > unchangedPlaylistBackOff ? smaller - unchangedPlaylistBackOff : milliseconds{0};
    co_await m_vod->seek(hold);
    co_return current() ? VodPlaylistCompletionOutcome::unchanged
                        : VodPlaylistCompletionOutcome::stale;
}

void ZavroVideoPlayerControllerImpl::setLiveSourceAvailable(bool available)
{
    // Repeated reports of the same state return here, so the moment of loss is not moved by a
    // second one.
    if (m_disposed || available == m_liveSourceAvailable)
        return;
    m_liveSourceAvailable = available;
    if (available)
        m_liveSourceLostAt.reset();
    else
        m_liveSourceLostAt = m_env.clock.now();
    m_log.info(available ? "A source of the live video answers again."
                         : "No source of the live video answers: holding the live timeline.");
    // Whether an archive end leads to a reload, the live picture or a stop depends on the source,
    // so an old block no longer applies.
    m_vodReload->resetUnchangedEnd();
    updateDuration();
}

// Has a value only for a live video without a source and without a coordinator; there the
// archive's end is the furthest place that can be reached.
std::optional<milliseconds> ZavroVideoPlayerControllerImpl::archiveEndWithoutLiveSource() const
{
    if (m_bindings || !value().isLive() || m_liveSourceAvailable)
        return std::nullopt;
    return m_vod->duration();
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::replaceSeveredRenderers()
{
    if (m_disposed)
        co_return;
    // The loader is told about both players, archive and then live, before either renderer is
    // released, so it no longer relies on them during the release.
    m_mediaLoader->invalidateRenderer(false);
    m_mediaLoader->invalidateRenderer(true);
    auto first = m_vod->releaseRenderer();
    auto second = m_live->releaseRenderer();
    co_await std::move(first);
    co_await std::move(second);
}

void ZavroVideoPlayerControllerImpl::setValue(ZavroVideoPlayerValue next)
{
    // Equal values are not published again, and a late call after disposal finds the subject
    // closed and does nothing.
    if (m_value.isClosed() || next == value())
        return;
    m_log.debug(std::string("Updating player state: status=") +
                zavroVideoPlayerStatusName(next.status) +
                ", video=" + (next.video ? next.video->id : std::string("null")) +
                ", failure=" + failureName(next.failure));
    m_value.add(std::move(next));
}

// Like the two methods below, it publishes changes only and tolerates a closed subject, since
// callers may run after disposal.
void ZavroVideoPlayerControllerImpl::publishPlaying(bool playing)
{
    if (!m_playing.isClosed() && m_playing.value() != playing)
        m_playing.add(playing);
}

void ZavroVideoPlayerControllerImpl::publishBuffering(bool buffering)
{
    if (!m_buffering.isClosed() && m_buffering.value() != buffering)
        m_buffering.add(buffering);
}

void ZavroVideoPlayerControllerImpl::publishPosition(milliseconds position)
{
    if (!m_position.isClosed() && m_position.value() != position)
        m_position.add(position);
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::prepareOpenFromCoordinator(VideoInfo video)
{
    auto alive = m_alive;
    // Both players are quiet before the loading state appears, as the coordinator may open the
    // next source in either of them.
    co_await pauseBoth();
    if (!*alive || m_disposed)
        co_return;
    publishPlaying(false);
    publishBuffering(false);
    setValue({Status::kLoading, std::move(video), std::nullopt});
}

QCoro::Task<Result<void>> ZavroVideoPlayerControllerImpl::openFromCoordinator(int generation,
                                                                              bool useLiveRenderer,
                                                                              VideoInfo video)
{
    auto alive = m_alive;
    // An equal generation is accepted, so the coordinator may open several times within one; a
    // smaller one comes from a request already replaced.
    if (generation < m_coordinatorGeneration)
        co_return Failure::cancelled("Stale coordinated renderer open.");
    m_coordinatorGeneration = generation;
    auto result = co_await m_mediaLoader->load(video, false, useLiveRenderer);
    if (!*alive)
        co_return Failure::cancelled("Media loader disposed.");
    // If generation 4 arrives while 3 is loading, 3 finds 4 here and returns cancelled without
    // changing the visible player.
    if (m_coordinatorGeneration != generation)
        co_return Failure::cancelled("Coordinated renderer open was superseded.");
    co_return co_await onLoaded(false, std::move(result), useLiveRenderer, std::move(video),
                                std::nullopt, false);
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::playFromCoordinator(int generation)
{
    auto alive = m_alive;
    // Needs an exact match, unlike opening: a command for a renderer that was not opened in this
    // generation has no effect.
    if (generation != m_coordinatorGeneration)
        co_return;
    co_await visiblePlayer()->play();
    // Tested again after the await, so a command that was overtaken does not publish its state
    // over the newer one.
    if (*alive && generation == m_coordinatorGeneration)
        publishPlaying(true);
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::pauseFromCoordinator(int generation)
{
    auto alive = m_alive;
    if (generation != m_coordinatorGeneration)
        co_return;
    co_await visiblePlayer()->pause();
    if (*alive && generation == m_coordinatorGeneration)
        publishPlaying(false);
}

// Goes straight to the visible player, past the seek handler, and in the player's own time: the
// timeline offset is not subtracted here.
QCoro::Task<> ZavroVideoPlayerControllerImpl::seekFromCoordinator(milliseconds position,
                                                                  int generation)
{
    if (generation == m_coordinatorGeneration)
        co_await visiblePlayer()->seek(position);
}

void ZavroVideoPlayerControllerImpl::supersedeFromCoordinator(int generation)
{
    // Only a newer generation cancels the load; repeating the current one leaves it running.
    if (generation <= m_coordinatorGeneration)
        return;
    m_coordinatorGeneration = generation;
    m_mediaLoader->supersede();
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::closeFromCoordinator(int generation)
{
    auto alive = m_alive;
    // Closing accepts the current generation, so the coordinator can close what it has just
    // opened.
    if (generation < m_coordinatorGeneration)
        co_return;
    m_coordinatorGeneration = generation;
    auto first = m_vod->stop();
    auto second = m_live->stop();
    co_await std::move(first);
    co_await std::move(second);
    if (*alive)
        publishPlaying(false);
}

void ZavroVideoPlayerControllerImpl::setTimelineOffsetFromCoordinator(milliseconds offset)
{
    // Checked before the assignment, so a rejected offset leaves the previous one in force.
    if (offset < milliseconds{0})
        throw std::invalid_argument("offset: must not be negative");
    m_timelineOffset = offset;
}

void ZavroVideoPlayerControllerImpl::updateVideoMetadataFromCoordinator(VideoInfo video)
{
    if (!value().video || value().video->id != video.id)
        return;
    // Status and failure are carried over, as new metadata says nothing about playback. The
    // duration follows at once because start time and latency enter into the live timeline.
    setValue({value().status, std::move(video), value().failure});
    updateDuration();
}

void ZavroVideoPlayerControllerImpl::updateProbeFromCoordinator(bool waiting)
{
    m_probe.add(waiting
                    ? std::optional<ProbeProgress>(ProbeWaiting{1, milliseconds{0}, std::nullopt})
                    : std::nullopt);
}

void ZavroVideoPlayerControllerImpl::installPlaybackCoordinator(
    PlaybackCoordinatorBindings bindings)
{
    // The entries for play, pause, seekToDisplayedPosition and showLiveEdge are called without a
    // test and must be set; the event hooks and overrides may be empty.
    m_bindings = std::move(bindings);
}

void ZavroVideoPlayerControllerImpl::detachPlaybackCoordinator()
{
    m_bindings.reset();
}

void ZavroVideoPlayerControllerImpl::dispose()
{
    if (m_disposed)
        return;
    m_log.debug("Disposing all internal players.");
    // Set before the teardown, so callbacks and coroutines that run during it return early.
    m_disposed = true;
    ++m_sourceGeneration;
    // An exception from one helper must not keep the players from being disposed or the streams
    // from being closed.
    try {
        m_vodReload->dispose();
        m_mediaLoader->dispose();
        m_log.debug("Dispose after MediaLoader.");
        pauseDurationTimer();
        for (auto &subscription : m_subscriptions)
            subscription.cancel();
        // Ends the handler while m_position is still open, since it holds a pointer to that
        // subject.
        m_seekHandler->dispose();
        m_lifecycleHandler->dispose();
        m_backgroundOutput->dispose();
    } catch (...) {
        m_log.warning("Disposing the controller failed: " +
                      errorTypeName(std::current_exception()));
    }
    // The players finish in the background, so that the screen may go at once; they hold no
    // reference to the controller.
    disposePlayers(m_vod, m_live, m_log, m_disposal);
    // The closing notifies listeners that nothing more will come; the publish methods test for it.
    m_position.close();
    m_userSeeks.close();
    m_duration.close();
    m_playing.close();
    m_muted.close();
    m_audioEnabled.close();
    m_buffering.close();
    m_probe.close();
    m_showsLivestream.close();
    m_visiblePlayer.close();
    m_controlsVisible.close();
    m_value.close();
}

QCoro::Task<> ZavroVideoPlayerControllerImpl::disposeAsync()
{
    dispose();
    // Copied into the coroutine because the controller may be destroyed during the wait. If
    // dispose ran earlier, this waits for that same disposal.
    auto disposal = m_disposal;
    co_await disposal;
}

} // namespace zavro
