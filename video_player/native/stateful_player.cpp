/*
 * Drives one engine player at a time through a replaceable renderer, while the player's own
 * streams, direction and load state outlast each replacement. Each load takes a new generation
 * number; open results and readiness events carry the number they started with and are dropped
 * once it is out of date. A load's promise settles through readiness, failure or cancellation, and
 * a failure reported after that goes to the failure callback. Play and pause requests first
 * consult the background suspension, whose steps call command() directly. Objects come from
 * create(), because start() needs a shared owner to be in place.
 */
#include "video_player/native/stateful_player.h"

#include "video_player/async/error_type.h"
#include "video_player/facility/video_player_facility.h"
#include "video_player/native/background_suspension.h"
#include "video_player/native/mpv_log_lines.h"
#include "video_player/native/native_renderer_slot.h"

#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <cmath>

namespace zavro {

using std::chrono::milliseconds;

namespace {

// How long seek() lets the duration grow towards a target beyond the known end before it settles
// for that end.
constexpr auto seekDurationWait = std::chrono::seconds{5};
// How long disposal waits for the engine to stop before it goes on without it.
constexpr auto stopLimit = std::chrono::seconds{3};

// The engine properties logged once per player, to see how it was configured.
constexpr const char *configurationProperties[] = {
    "mpv-version",
    "video-reversal-buffer",
    "hwdec-extra-frames",
    "cache",
    "cache-secs",
    "demuxer-max-bytes",
    "demuxer-max-back-bytes",
    "demuxer-backward-playback-step",
    "hr-seek",
    "hr-seek-demuxer-offset",
};

// The caller drops the task and moves on, so the name, logger and flag are taken by value and live
// in the coroutine's own frame. The flag is read after the wait, since the renderer may have been
// disposed meanwhile.
QCoro::Task<> logProperty(NativePlayer &player, std::string name, ZavroLogger log,
                          std::shared_ptr<bool> alive)
{
    const auto value = co_await player.property(name);
    if (*alive)
        log.debug("MPV " + name + " = " + value.value_or("null"));
}

QCoro::Task<> nothingToRelease()
{
    co_return;
}

// Lets createRenderer(), which is no coroutine, start a volume or rate change without waiting for
// it. A failed change must not keep the new renderer from being used.
QCoro::Task<> ignoreErrors(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// Drops the values a replaying stream hands over inside listen(), so that a watch only sees
// events that happen after it started.
template <typename T, typename F> Subscription listenAfterNow(const Stream<T> &stream, F onValue)
{
    // Shared, because the callback is copied into the listener while the flag is flipped out here
    // once listen() has returned. If the engine already plays, the replayed `true` meets an unset
    // flag and is dropped; the next change passes.
    auto started = std::make_shared<bool>(false);
    auto subscription = stream.listen([started, onValue](const T &value) mutable {
        if (*started)
            onValue(value);
    });
    *started = true;
    return subscription;
}

} // namespace

// One engine with its output and the listeners bound to it. It is replaced and disposed as a unit,
// so nothing that must outlast a replacement belongs here.
struct StatefulPlayer::Renderer
{
    std::unique_ptr<NativePlayer> player;
    std::shared_ptr<VideoOutput> output;
    Subscription rect;
    std::vector<Subscription> subscriptions;
    // Set for a renderer that took the place of another, and cleared after the first load on it
    // that succeeds and is still current.
    bool awaitsFirstSurface = false;
    // Cleared when the renderer is disposed: its configuration log answers stay unlogged.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

std::shared_ptr<StatefulPlayer> StatefulPlayer::create(VideoPlayerFacility &facility,
                                                       PlayerClock clock, PlayerOptions options,
                                                       std::string name, OnFailure onFailure,
                                                       std::function<void()> onVideoRectChanged,
                                                       std::function<void(bool)> onComplete)
{
    std::shared_ptr<StatefulPlayer> player(new StatefulPlayer(
        facility, std::move(clock), std::move(options), std::move(name), std::move(onFailure),
        std::move(onVideoRectChanged), std::move(onComplete)));
    // Runs after the shared pointer has taken ownership: weak_from_this() yields an empty pointer
    // inside a constructor, and the callbacks made in start() depend on it.
    player->start();
    return player;
}

StatefulPlayer::StatefulPlayer(VideoPlayerFacility &facility, PlayerClock clock,
                               PlayerOptions options, std::string name, OnFailure onFailure,
                               std::function<void()> onVideoRectChanged,
                               std::function<void(bool)> onComplete)
    : m_facility(facility), m_clock(std::move(clock)), m_options(std::move(options)),
      m_name(std::move(name)), m_log("ZavroPlayer(" + m_name + ")"),
      m_onFailure(std::move(onFailure)), m_onVideoRectChanged(std::move(onVideoRectChanged)),
      m_onComplete(std::move(onComplete))
{}

StatefulPlayer::~StatefulPlayer()
{
    // A waiter of a load that never settles would never be resumed.
    m_loadPromise.fail(failureError(Failure::cancelled("Native player disposed.")));
}

void StatefulPlayer::start()
{
    std::weak_ptr<StatefulPlayer> weak = weak_from_this();
    // Weak pointers, because the player owns the suspension and strong ones would close a cycle.
    // The callbacks use command() rather than pause(), which would cancel the deferred play that
    // the suspend step has just remembered.
    m_background =
        std::make_unique<BackgroundSuspension>(Suspendable{[weak]() -> QCoro::Task<> {
                                                               auto self = weak.lock();
                                                               if (self && !self->m_disposed)
                                                                   co_await self->command(true);
                                                           },
                                                           [weak]() -> QCoro::Task<> {
                                                               auto self = weak.lock();
                                                               if (self && !self->m_disposed)
                                                                   co_await self->command(false);
                                                           },
                                                           [weak] {
                                                               auto self = weak.lock();
                                                               return self && self->isPlaying();
                                                           }});
    m_renderers = std::make_unique<NativeRendererSlot<Renderer>>(
        [weak](std::shared_ptr<Renderer> previous) {
            // The slot calls this from its constructor and from release(). create() and
            // releaseRenderer() each hold a strong pointer at that time, so the lock yields the
            // player.
            return weak.lock()->createRenderer(std::move(previous));
        },
        [weak, log = m_log, clock = m_clock](std::shared_ptr<Renderer> renderer) {
            std::function<void()> removeListener = [renderer] { renderer->rect.cancel(); };
            return disposeRenderer(std::move(renderer), log, clock, std::move(removeListener));
        },
        m_log);
    // The stream hands over the current renderer first, so follow() also wires up the renderer
    // that the slot's constructor created.
    m_followRenderers = m_renderers->stream().listen(
        [this](const std::shared_ptr<Renderer> &renderer) { follow(renderer); });
}

std::shared_ptr<StatefulPlayer::Renderer>
StatefulPlayer::createRenderer(std::shared_ptr<Renderer> previous)
{
    auto renderer = std::make_shared<Renderer>();
    renderer->player = m_facility.createPlayer();
    auto &player = *renderer->player;
    if (player.isNativeMpv()) {
        // Options are set on each new engine, before any source is opened on it, so a replacement
        // is configured like the first one.
        for (const auto &[name, value] : m_options)
            player.setProperty(name, value);
        if (!previous) {
            for (const auto *property : configurationProperties)
                logProperty(player, property, m_log, renderer->alive);
        }
    }
    renderer->output = player.videoOutput();
    if (renderer->output && m_onVideoRectChanged)
        renderer->rect = renderer->output->rectChanged().listen(
            [callback = m_onVideoRectChanged](auto &&) { callback(); });
    // Carries volume, speed and direction over; no source is opened here. The engine's speed has
    // no sign: at a signed rate of -2 the new engine gets rate 2, and the direction travels
    // separately as a property.
    if (previous) {
        auto &old = *previous->player;
        ignoreErrors(player.setVolume(old.volume()));
        if (old.rate() != 1.0)
            ignoreErrors(player.setRate(old.rate()));
        if (m_direction.value() != PlaybackDirection::forward && player.isNativeMpv())
            player.setProperty("play-dir", playbackDirectionName(m_direction.value()));
    }
    // Weak, because the player owns the renderer and the renderer owns this subscription; a strong
    // pointer would keep all three alive.
    std::weak_ptr<StatefulPlayer> weak = weak_from_this();
    renderer->subscriptions.push_back(player.logStream().listen([weak](const MpvLogEntry &entry) {
        if (auto self = weak.lock())
            self->handleLog(entry);
    }));
    if (m_onComplete)
        renderer->subscriptions.push_back(player.completedStream().listen(
            [callback = m_onComplete](bool completed) { callback(completed); }));
    renderer->awaitsFirstSurface = previous != nullptr;
    return renderer;
}

void StatefulPlayer::follow(const std::shared_ptr<Renderer> &renderer)
{
    // Cuts the old engine off before the new one is wired, so the player's streams do not mix
    // events of two engines.
    m_forwards.clear();
    auto &player = *renderer->player;
    m_commandedPlaying.reset();
    // The value is ignored; that a report came is what counts. It ends the reign of the last
    // commanded state and tells a running command() that the engine has spoken. A replayed value
    // is no such report, hence listenAfterNow.
    m_forwards.push_back(listenAfterNow(player.playingStream(), [this](const bool &) {
        ++m_playingReports;
        m_commandedPlaying.reset();
    }));
    m_forwards.push_back(player.positionStream().listen(
        [this](const milliseconds &position) { m_positions.add(position); }));
    m_forwards.push_back(player.durationStream().listen(
        [this](const milliseconds &duration) { m_durations.add(duration); }));
    m_forwards.push_back(player.bufferingStream().listen(
        [this](const bool &buffering) { m_buffering.add(buffering); }));
    // The engine reports speed without direction, so the signed rate is computed anew: speed 2
    // while playing backward is published as -2. Equal values are not published twice.
    m_forwards.push_back(player.rateStream().listen([this](const double &) {
        const double signedRate = rate();
        if (m_rates.value() != signedRate)
            m_rates.add(signedRate);
    }));
    // Published last, so whoever reacts to the new output finds the new engine's events already
    // forwarded.
    m_outputs.add(renderer->output);
}

QCoro::Task<> StatefulPlayer::disposeRenderer(std::shared_ptr<Renderer> renderer, ZavroLogger log,
                                              PlayerClock clock,
                                              std::function<void()> removeListener)
{
    // Listeners go before the engine stops, so its last events and log lines during shutdown no
    // longer reach the player.
    removeListener();
    *renderer->alive = false;
    for (auto &subscription : renderer->subscriptions)
        subscription.cancel();
    // A raw pointer is enough for the callbacks below: this coroutine's `renderer` parameter keeps
    // the engine alive until the last step has ended.
    auto *player = renderer->player.get();
    std::function<QCoro::Task<>()> dispose = [player] { return player->dispose(); };
    std::function<QCoro::Task<>()> releaseListeners = [] { return nothingToRelease(); };
    std::function<QCoro::Task<>()> stop = [player] { return player->stop(); };
    co_await disposeNativePlayer(std::move(dispose), log, std::move(releaseListeners),
                                 std::move(stop), clock);
}

NativePlayer &StatefulPlayer::player() const
{
    return *m_renderers->current()->player;
}

std::string StatefulPlayer::currentId() const
{
    return m_currentMedia ? m_currentMedia->videoId : std::string("none");
}

// Ends when this load is ready and throws when it fails or is replaced by another. With
// `completeOnOpen` a successful open counts as ready, even if the engine neither plays nor knows a
// duration yet.
QCoro::Task<> StatefulPlayer::load(bool autoplay, PlayerMedia media, bool completeOnOpen)
{
    auto self = shared_from_this();
    const int generation = ++m_loadGeneration;
    auto renderer = m_renderers->current();
    // The waiter of the replaced load is told before its promise is overwritten below; afterwards
    // nothing could reach that promise through the member and the waiter would hang.
    if (m_status == PlayerStatus::kLoading) {
        m_loadPromise.fail(failureError(Failure::cancelled("Native player load replaced.")));
        m_status = PlayerStatus::kNoSource;
    }
    m_loadPromise = Completer<>();
    // Copies share one result. This load waits on its own copy, because a later load puts a new
    // promise into the member.
    auto promise = m_loadPromise;
    // Filtered before the media is stored, so reload() starts from the reduced headers too.
    media.httpHeaders = headersForEngine(media.httpHeaders);
    m_currentMedia = media;
    m_log.debug("Start loading video '" + media.videoId + "'");
    auto stopwatch = std::make_shared<QElapsedTimer>();
    stopwatch->start();

    m_firstProgress.cancel();
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> weakToken = token;
    // Logs once how long the source took to move: position 0 is passed over, and the first
    // positive position seen while playing is logged with the elapsed time and ends the watch.
    m_firstProgress = listenAfterNow(
        player().positionStream(),
        [this, weakToken, token, stopwatch, id = media.videoId](const milliseconds &position) {
            if (weakToken.expired() || position.count() <= 0 || !isPlaying())
                return;
            m_log.info("First playback progress for video '" + id +
                       "': load_elapsed_ms=" + std::to_string(stopwatch->elapsed()) +
                       " position_ms=" + std::to_string(position.count()));
            m_firstProgress.cancel();
        });
    m_status = PlayerStatus::kLoading;

    m_readiness.cancel();
    // The replaced source's last events (a live camera that plays on for a moment) are not the
    // new source's: readiness counts only once the engine has opened it.
    const auto onReady = [this, generation, id = media.videoId] {
        // The first test drops events of a replaced load, the second those that come before open
        // has returned. If load 4 was opened and load 5 is opening, an event finds
        // m_openedGeneration at 4 and is ignored; runOpen() then sets it to 5 and looks at the
        // engine's state itself.
        if (generation != m_loadGeneration || generation != m_openedGeneration)
            return;
        if (!m_loadPromise.isCompleted())
            m_log.debug("Source ready for video '" + id + "'");
        reportSuccess();
        m_readiness.cancel();
    };
    auto readyOnPlay = listenAfterNow(player().playingStream(), [onReady](const bool &playing) {
        if (playing)
            onReady();
    });
    auto readyOnDuration =
        listenAfterNow(player().durationStream(), [onReady](const milliseconds &duration) {
            if (duration.count() > 0)
                onReady();
        });
    // One handle for both watches: cancelling it ends either.
    auto both = std::make_shared<std::pair<Subscription, Subscription>>(std::move(readyOnPlay),
                                                                        std::move(readyOnDuration));
    m_readiness = Subscription([both] {
        both->first.cancel();
        both->second.cancel();
    });

    // A rejected URL does not reach the engine. The promise is failed here and rethrows at the
    // wait below, so callers see this failure the same way as one from the engine.
    if (const auto openable = checkOpenableUrl(media.url); !openable.ok()) {
        m_log.debug("Failed loading video '" + media.videoId +
                    "': " + openable.failure().kindName());
        m_status = PlayerStatus::kFailure;
        m_readiness.cancel();
        promise.fail(failureError(openable.failure()));
    } else {
        // Started but not awaited: the wait below is on the promise, which an error line in the
        // engine's log can settle while open is still running.
        runOpen(generation, media, autoplay, completeOnOpen);
    }
    co_await promise;
    // Reached for a successful load only, since a failed promise throws above.
    co_await awaitFirstSurface(renderer, generation);
}

QCoro::Task<> StatefulPlayer::runOpen(int generation, PlayerMedia media, bool autoplay,
                                      bool completeOnOpen)
{
    auto self = shared_from_this();
    // The error is kept and handled after the handler, because co_await is not allowed inside a
    // catch block and the failure path has to wait for stop().
    std::exception_ptr error;
    try {
        EngineMediaSource source{media.url, media.httpHeaders};
        // A new source starts from what the engine says of it.
        m_commandedPlaying.reset();
        co_await player().open(std::move(source), autoplay);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        // A late success of a replaced load changes nothing; the newer load has its own promise
        // and status.
        if (generation != m_loadGeneration)
            co_return;
        // Set before the engine's state is read, so that playing and duration events from now on
        // count as readiness.
        m_openedGeneration = generation;
        // Readiness the engine showed while it was still opening counts now.
        const bool ready =
            completeOnOpen || player().isPlaying() || player().duration() > milliseconds{0};
        // The promise may already be settled, for instance failed by an open error in the log.
        // Without this test the status would go back from failure to success.
        if (ready && !m_loadPromise.isCompleted()) {
            m_log.debug("Source ready for video '" + media.videoId + "'");
            reportSuccess();
        }
        co_return;
    }
    if (generation != m_loadGeneration) {
        m_log.debug("Ignoring stale open failure for video '" + media.videoId +
                    "' (generation=" + std::to_string(generation) +
                    ", current=" + std::to_string(m_loadGeneration) + ").");
        co_return;
    }
    m_log.debug("Failed loading video '" + media.videoId + "': " + errorTypeName(error));
    // The engine keeps the replaced source's last picture: it stops before anyone hears of the
    // failure, so that the picture goes and a load that answers the failure is not overtaken
    // by the stop.
    try {
        co_await player().stop();
    } catch (...) {
        m_log.warning("Stopping after a failed open failed: " +
                      errorTypeName(std::current_exception()));
    }
    // Checked again because a new load or dispose() may have run while stop() was awaited; its
    // status and promise must stay untouched.
    if (m_disposed || generation != m_loadGeneration)
        co_return;
    if (m_status != PlayerStatus::kSuccess) {
        m_status = PlayerStatus::kFailure;
        // Passes the original exception on, so the caller of load() sees what open() threw.
        m_loadPromise.fail(error);
        co_return;
    }
    // The load already ended (an engine that reported readiness before its open failed): the
    // failure goes where failures during playback go.
    reportFailure(thrownFailure(error).value_or(
        Failure::playbackOpen("Native player failed to open the selected video.")));
}

QCoro::Task<> StatefulPlayer::awaitFirstSurface(std::shared_ptr<Renderer> renderer, int generation)
{
    // On this desktop target the picture needs no separate surface: once the output exists the
    // wait ends.
    if (!renderer->awaitsFirstSurface || generation != m_loadGeneration)
        co_return;
    if (!renderer->output)
        m_log.warning("Video controller unavailable; not waiting for the surface.");
    renderer->awaitsFirstSurface = false;
}

void StatefulPlayer::reportSuccess()
{
    m_log.debug("Playback ready for video '" + currentId() + "'.");
    // The status changes before the promise completes, so a waiter that resumes finds kSuccess
    // already in place.
    m_status = PlayerStatus::kSuccess;
    if (m_loadPromise.isCompleted())
        m_log.debug("Loading already completed for video '" + currentId() + "'.");
    else
        m_loadPromise.complete();
}

void StatefulPlayer::reportFailure(const Failure &failure)
{
    m_status = PlayerStatus::kFailure;
    // One listener hears of each failure: the caller of load() while its promise is open, the
    // failure callback afterwards. The status becomes kFailure either way.
    if (m_loadPromise.isCompleted()) {
        m_log.debug("Failure during playback of video '" + currentId() +
                    "': " + failure.kindName());
        if (m_onFailure)
            m_onFailure(m_currentMedia ? m_currentMedia->videoId : std::string("none"), failure);
    } else {
        m_log.debug("Failed to open video '" + currentId() + "': " + failure.kindName());
        m_loadPromise.fail(failureError(failure));
    }
}

void StatefulPlayer::handleLog(const MpvLogEntry &entry)
{
    if (m_disposed)
        return;
    const std::optional<std::string> currentUrl =
        m_currentMedia ? std::optional(m_currentMedia->url) : std::nullopt;
    const bool isError = entry.level == "error";
    // The redacted text goes to the log and into the failure's details. The tests below read the
    // raw entry, because an open failure is recognised by the URL that redaction removes.
    const std::string shown = redactMpvLogText(entry.text, currentUrl);
    const std::string line = "[MPV][" + entry.prefix + "][" + entry.level + "] " + shown;
    if (!isError) {
        m_log.debug(line);
        return;
    }
    // Tested before the warning and the open-failure match, so such a line is logged as
    // information and cannot end a load.
    if (isRecoverableMpvError(entry.text)) {
        m_log.info(line);
        return;
    }
    m_log.warning(line);
    if (isCurrentMpvOpenFailure(entry.text, currentUrl))
        reportFailure(Failure::playbackOpen("Native player failed to open the selected video.")
                          .withSupportData({{"details", "[MPV][" + entry.prefix + "] " + shown}}));
}

QCoro::Task<> StatefulPlayer::play()
{
    auto self = shared_from_this();
    m_log.debug("Play");
    // While suspended the request is just remembered, and the engine is not touched until the
    // resume step runs.
    if (m_background->deferPlay()) {
        m_log.info("Playing once the app is visible again.");
        co_return;
    }
    if (!m_disposed && !isPlaying())
        co_await command(true);
}

QCoro::Task<> StatefulPlayer::pause()
{
    auto self = shared_from_this();
    m_log.debug("Pause");
    // Comes before the playing test: a pause while hidden usually finds the engine already paused,
    // yet it must still keep the resumption from starting playback.
    m_background->cancelDeferredPlay();
    if (!m_disposed && isPlaying())
        co_await command(false);
}

// Sends the command and bridges the gap until the engine reports its new state. With 7 reports
// before and 7 after, the commanded value becomes what isPlaying() returns; if the count went to 8
// meanwhile, the engine's own state stands.
QCoro::Task<> StatefulPlayer::command(bool playing)
{
    auto self = shared_from_this();
    const auto reports = m_playingReports;
    if (playing)
        co_await player().play();
    else
        co_await player().pause();
    // A report that came while the command ran is the engine's newer word.
    if (m_playingReports == reports)
        m_commandedPlaying = playing;
}

QCoro::Task<> StatefulPlayer::seek(milliseconds target)
{
    auto self = shared_from_this();
    if (m_disposed)
        co_return;
    m_log.debug("Seeking to " + formatLogDuration(target) + " while duration is " +
                formatLogDuration(duration()));
    // For a target of 90 s and a duration of 60 s this waits. If the duration reaches 95 s the
    // seek goes to 90 s; if the wait runs out at 60 s, it goes to 60 s, because the outcome is not
    // checked and the target is clamped to a duration read afresh.
    if (duration() < target) {
        m_log.debug("Waiting for duration to reach " + formatLogDuration(target));
        const auto reached = [target](const milliseconds &d) { return d >= target; };
        co_await waitForValue(currentDurationStream(), reached, m_clock, seekDurationWait);
        if (m_disposed)
            co_return;
    }
    const auto end = duration();
    co_await player().seek(target < end ? target : end);
}

QCoro::Task<bool> StatefulPlayer::seekAfterDurationGrowth(milliseconds target, milliseconds timeout)
{
    auto self = shared_from_this();
    if (m_disposed)
        co_return false;
    auto known = duration();
    // Unlike seek(), this never clamps, and a target equal to the duration is not enough. With
    // both at 60 s it waits; growth to 61 s leads to a seek to 60 s, and no growth within
    // `timeout` gives false with the position unchanged.
    if (target >= known) {
        m_log.debug("Waiting up to " + formatLogDuration(timeout) +
                    " for duration to grow beyond " + formatLogDuration(target));
        const auto beyond = [target](const milliseconds &d) { return d > target; };
        const auto grown = co_await waitForValue(currentDurationStream(), beyond, m_clock, timeout);
        if (grown.outcome != WaitOutcome::value) {
            m_log.info("Duration did not grow beyond " + formatLogDuration(target) + " within " +
                       formatLogDuration(timeout));
            co_return false;
        }
        known = *grown.value;
    }
    // Tests disposal again, since the player may have been disposed during the wait.
    if (target >= known || m_disposed)
        co_return false;
    co_await player().seek(target);
    co_return true;
}

QCoro::Task<> StatefulPlayer::reload(bool autoplay, bool seekToOldPosition)
{
    auto self = shared_from_this();
    if (!m_currentMedia)
        co_return;
    m_log.info(std::string("Reload ") + (seekToOldPosition ? "with" : "without") +
               " seeking to old position");
    // Read before load(), because opening the source anew replaces the position. If the load
    // throws, the seek is skipped and the error goes to the caller.
    const auto old = position();
    co_await load(autoplay, *m_currentMedia);
    if (seekToOldPosition)
        co_await seek(old);
}

QCoro::Task<> StatefulPlayer::stop()
{
    auto self = shared_from_this();
    m_log.debug("Stopping");
    // Forgets the last play or pause command, so isPlaying() follows the engine through the stop.
    m_commandedPlaying.reset();
    co_await player().stop();
    m_log.debug("Stopped");
}

QCoro::Task<> StatefulPlayer::setRate(double rate)
{
    auto self = shared_from_this();
    // Splits a signed rate in two: -1.5 becomes direction backward and engine speed 1.5. The
    // direction goes first and publishes the new sign, then the speed follows.
    co_await setPlaybackDirection(rate > 0 ? PlaybackDirection::forward
                                           : PlaybackDirection::backward);
    if (!m_disposed)
        co_await player().setRate(std::abs(rate));
}

QCoro::Task<> StatefulPlayer::setPlaybackDirection(PlaybackDirection direction)
{
    auto self = shared_from_this();
    if (direction == m_direction.value())
        co_return;
    // Must precede rate(), which takes its sign from here. The signed rate is published by hand
    // because the engine's speed stays the same: turning around at speed 2 changes the rate from 2
    // to -2.
    m_direction.add(direction);
    const double signedRate = rate();
    if (m_rates.value() != signedRate)
        m_rates.add(signedRate);
    if (!m_disposed && player().isNativeMpv())
        player().setProperty("play-dir", playbackDirectionName(direction));
}

QCoro::Task<> StatefulPlayer::setVolume(double volume)
{
    auto self = shared_from_this();
    if (!m_disposed)
        co_await player().setVolume(volume);
}

void StatefulPlayer::supersedeLoad()
{
    // The new number makes a running open stale, so its late result is ignored although no new
    // load has started. A load that has already succeeded keeps its status here.
    ++m_loadGeneration;
    m_readiness.cancel();
    if (m_status == PlayerStatus::kLoading) {
        m_loadPromise.fail(failureError(Failure::cancelled("Native player load superseded.")));
        m_status = PlayerStatus::kNoSource;
    }
}

QCoro::Task<> StatefulPlayer::releaseRenderer()
{
    auto self = shared_from_this();
    m_log.info("Releasing the native renderer.");
    supersedeLoad();
    m_firstProgress.cancel();
    m_status = PlayerStatus::kNoSource;
    // Drops the suspension and any remembered play, so a later resumption does not send play to
    // the fresh renderer, which has no source.
    m_background->reset();
    co_await m_renderers->release();
}

QCoro::Task<> StatefulPlayer::setPlaybackSuspended(bool suspended)
{
    auto self = shared_from_this();
    if (m_disposed)
        co_return;
    m_log.info(suspended ? "Suspending playback." : "Resuming playback.");
    if (suspended)
        co_await m_background->suspend();
    else
        co_await m_background->resume();
}

void StatefulPlayer::severNativeCallbacks()
{
    // Includes the renderers still being disposed in the background, whose engines exist until
    // that work ends.
    for (const auto &renderer : m_renderers->live()) {
        if (renderer->player->isNativeMpv())
            renderer->player->severWakeupCallback();
    }
}

QCoro::Task<> StatefulPlayer::dispose()
{
    auto self = shared_from_this();
    if (m_disposed)
        co_return;
    m_log.info("Disposing player.");
    // Set before the first wait, so a second dispose() returns at once, and play, pause and log
    // lines that arrive during the shutdown do nothing.
    m_disposed = true;
    ++m_loadGeneration;
    m_readiness.cancel();
    m_firstProgress.cancel();
    m_loadPromise.fail(failureError(Failure::cancelled("Native player disposed.")));
    // Ends before the slot closes, so follow() does not run during the shutdown.
    m_followRenderers.cancel();
    std::exception_ptr error;
    try {
        co_await m_renderers->close();
    } catch (...) {
        // Held back so that the streams below are closed even when disposing the engine failed; it
        // is rethrown at the end.
        error = std::current_exception();
    }
    // The forwards go before the streams they add to, so no engine event arrives at a closed
    // stream.
    m_forwards.clear();
    m_direction.close();
    m_positions.close();
    m_durations.close();
    m_buffering.close();
    m_rates.close();
    m_outputs.close();
    if (error)
        std::rethrow_exception(error);
}

bool StatefulPlayer::isPlaying() const
{
    // The last command wins until the engine reports, so a play() just finished counts as playing
    // even if the engine has not said so yet. After disposal the answer is false and the engine is
    // not asked.
    return !m_disposed && m_commandedPlaying.value_or(player().isPlaying());
}
milliseconds StatefulPlayer::position() const
{
    return player().position();
}
milliseconds StatefulPlayer::duration() const
{
    return player().duration();
}
double StatefulPlayer::volume() const
{
    return player().volume();
}

double StatefulPlayer::rate() const
{
    const double magnitude = player().rate();
    return m_direction.value() == PlaybackDirection::backward ? -magnitude : magnitude;
}

std::optional<VideoSize> StatefulPlayer::size() const
{
    const auto &output = m_renderers->current()->output;
    return output ? output->rect() : std::nullopt;
}

std::shared_ptr<VideoOutput> StatefulPlayer::controller() const
{
    return m_renderers->current()->output;
}

// Bound to the engine that is current at the time of the call. A wait on it does not move to a
// replacement, unlike a listener of the player's own duration stream.
Stream<milliseconds> StatefulPlayer::currentDurationStream() const
{
    return player().durationStream();
}

// Stops, releases listeners, then disposes. A failure or timeout in the first two steps is logged
// and the next step still runs; an error from `dispose` itself goes to the caller.
QCoro::Task<> disposeNativePlayer(std::function<QCoro::Task<>()> dispose, ZavroLogger log,
                                  std::function<QCoro::Task<>()> releaseListeners,
                                  std::function<QCoro::Task<>()> stop, PlayerClock clock)
{
    try {
        // Called inside the try, so an exception thrown while the task is being made is handled
        // like one from the task itself.
        auto stopping = stop();
        const bool stopped = co_await finishesWithin(std::move(stopping), clock, stopLimit);
        if (!stopped)
            log.warning("Player did not stop within " + formatLogDuration(stopLimit) +
                        "; disposing anyway.");
    } catch (const std::exception &e) {
        log.warning("Stopping the player failed; disposing anyway.", ErrorInfo(e));
    } catch (...) {
        log.warning("Stopping the player failed; disposing anyway.");
    }
    try {
        co_await releaseListeners();
    } catch (const std::exception &e) {
        log.warning("Releasing player listeners failed; disposing anyway.", ErrorInfo(e));
    } catch (...) {
        log.warning("Releasing player listeners failed; disposing anyway.");
    }
    co_await dispose();
}

// Disposes one player after another and does not let a failure stop the rest. If the second and
// third of three fail, both are logged and the second's error is thrown after the third has run.
// An empty list ends at once.
QCoro::Task<> disposeAllPlayers(std::vector<std::function<QCoro::Task<>()>> disposers,
                                ZavroLogger log)
{
    std::exception_ptr first;
    for (auto &disposer : disposers) {
        try {
            co_await disposer();
        } catch (...) {
            const auto error = std::current_exception();
            log.warning("Disposing a player failed", ErrorInfo::of(error));
            if (!first)
                first = error;
        }
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace zavro
