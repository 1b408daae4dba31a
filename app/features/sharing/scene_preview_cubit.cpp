/*
 * Plays one shared scene out of a longer video that may still be recording. run() asks for the
 * playback URL, probes whether it is live, and engage() loads it through the registry driver or
 * the media server's proxy. Then the player's positions drive the state: onPosition() snaps to the
 * scene's start, pauses at its end or ends a countdown. A live stream short of the scene counts
 * down first; when the probe reports the recording finished, that replaces the live stream.
 * close() clears m_alive, which the loading coroutines check after awaiting, before they touch the
 * cubit.
 */
#include "app/features/sharing/scene_preview_cubit.h"

#include "app/features/session/session_v2_playback_driver.h"
#include "core/async/timer_source.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "domain/features/inbox/hls_mode_probe.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zavro {

using namespace std::chrono;

namespace {

// Rounds to the nearest millisecond, so 1.9996 seconds become 2000 ms. NaN and infinity become
// zero, because llround has no defined result for them.
milliseconds roundedMs(double seconds)
{
    if (!std::isfinite(seconds))
        return milliseconds{0};
    return milliseconds{static_cast<std::int64_t>(std::llround(seconds * 1000.0))};
}

// A fixed size given to the player and the registry for every scene; it is not read from the
// stream.
constexpr VideoSize previewSize{1920, 1080};

bool isHttpUrl(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const auto scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") &&
           !parsed.host().isEmpty();
}

} // namespace

SceneClamp SceneClamp::fromSeconds(double startSeconds, double durationSeconds)
{
    // Both values are held at zero or above: a start of -2 and a duration of 5 seconds give 0 ms
    // and 5000 ms, and a start of 12.5 with a duration of -3 gives 12500 ms and 0 ms.
    SceneClamp clamp;
    clamp.start = std::max(milliseconds{0}, roundedMs(startSeconds));
    // An end before the start leaves no window to play: it ends where it begins.
    clamp.duration = std::max(milliseconds{0}, roundedMs(durationSeconds));
    return clamp;
}

SceneClampAction SceneClamp::tickFor(milliseconds position) const
{
    // The end is tested first and belongs to it: a position equal to end() already ends the scene,
    // even when that is also its start. A position equal to the start otherwise plays on.
    if (position >= end())
        return SceneEndReached{};
    if (position < start)
        return SceneSnapToStart{};
    return SceneContinuePlaying{};
}

/// Suspends a coroutine until the cubit's timer fires or the cubit closes.
struct ScenePreviewCubit::Wait
{
    ScenePreviewCubit *cubit;
    milliseconds interval;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The handle is stored on the cubit so that either the timer or close() can resume it.
        // Whichever comes first exchanges it for null, so the coroutine is resumed only once;
        // resuming it twice would be undefined behaviour.
        cubit->m_waiting = handle;
        cubit->m_waitTimer = cubit->m_services.timers->createTimer([c = cubit] {
            if (auto waiting = std::exchange(c->m_waiting, nullptr))
                waiting.resume();
        });
        cubit->m_waitTimer->start(interval);
    }
    void await_resume() const noexcept {}
};

// The clamp is computed from the m_payload member, since the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so m_payload must stay declared
// before m_clamp.
ScenePreviewCubit::ScenePreviewCubit(ShareScenePayload payload, Services services, QObject *parent)
    : Cubit(ScenePreviewLoading{}, parent), m_payload(std::move(payload)),
      m_services(std::move(services)),
      m_clamp(SceneClamp::fromSeconds(m_payload.startSeconds, m_payload.durationSeconds))
{
    // A caller that passes no timer source gets Qt's; Wait and enterCountdown() use the pointer
    // without a check.
    if (!m_services.timers)
        m_services.timers = qtTimerSource();
}

ScenePreviewCubit::~ScenePreviewCubit()
{
    // Does nothing if the page has closed the cubit already, because close() runs its steps only
    // once.
    close();
}

void ScenePreviewCubit::start()
{
    // The preview loads once per cubit; later calls, and calls after closing, are ignored.
    if (m_started || isClosed())
        return;
    m_started = true;
    tasks().start(run());
}

void ScenePreviewCubit::close()
{
    if (m_closing)
        return;
    // Both flags must be set before the waiting coroutine is resumed further down, because it runs
    // on at once and decides by them whether to stop.
    m_closing = true;
    *m_alive = false;
    stopCountdown();
    logger().debug("Closing ScenePreviewCubit for " + m_payload.sessionId);
    // A wait under way ends now: its coroutine sees the cubit closing and stops.
    m_waitTimer.reset();
    if (auto waiting = std::exchange(m_waiting, nullptr))
        waiting.resume();
    if (m_driver) {
        // The driver finishes in the background; the page disposes the player after it.
        auto driver = std::shared_ptr<PlaybackV2Driver>(std::move(m_driver));
        auto adapter = std::shared_ptr<ControllerPlaybackV2Player>(std::move(m_v2Player));
        // The driver and the adapter were moved out of the members, so the task holds them and the
        // player by itself while it finishes.
        tasks().start(disposeDriver(std::move(driver), std::move(adapter), m_services.player));
    }
    Cubit::close();
}

QCoro::Task<>
ScenePreviewCubit::disposeDriver(std::shared_ptr<PlaybackV2Driver> driver,
                                 std::shared_ptr<ControllerPlaybackV2Player> adapter,
                                 std::shared_ptr<ZavroVideoPlayerControllerImpl> player)
{
    // The adapter and the player stay alive until the driver has let go of them.
    auto disposing = driver->dispose();
    // The parameters are taken by value and no member is used, so this can go on after the cubit
    // has closed.
    co_await std::move(disposing);
    adapter.reset();
    player.reset();
}

QCoro::Task<> ScenePreviewCubit::closeAndDispose()
{
    // Taken out before close(), which then finds no driver and starts no background disposal; the
    // caller of this method waits for the driver instead. If close() ran earlier there is no
    // driver left here, and nothing is awaited.
    auto driver = std::move(m_driver);
    auto player = std::move(m_v2Player);
    close();
    if (driver) {
        auto disposing = driver->dispose();
        co_await std::move(disposing);
    }
}

bool ScenePreviewCubit::stopped() const
{
    // True from the first moment of close(), before the base class counts as closed.
    return m_closing || isClosed();
}

QCoro::Task<> ScenePreviewCubit::waitFor(milliseconds interval)
{
    // Returns both when the interval is over and when the cubit closes, without telling which, so
    // the caller has to check its flags afterwards.
    Wait wait{this, interval};
    co_await wait;
}

QCoro::Task<> ScenePreviewCubit::run()
{
    // A local copy that lives in the coroutine frame, so the check after an await needs no member
    // of a cubit that may be gone.
    const auto alive = m_alive;
    auto asking = m_services.playbackUrl(m_payload.videoId);
    const auto url = co_await std::move(asking);
    if (!*alive)
        co_return;
    // Without a URL the preview counts as failed. A URL whose probe fails counts as unavailable
    // instead, with either the not-found or the network reason.
    if (!url) {
        logger().info("No playback URL for the shared scene's video", url.failure());
        setState(ScenePreviewFailed{});
        co_return;
    }
    const std::string playlist = url.value();
    auto probing = m_services.probe->probe(playlist);
    const auto probed = co_await std::move(probing);
    if (!*alive)
        co_return;
    if (const auto *failure = std::get_if<HlsProbeFailure>(&probed)) {
        setState(ScenePreviewUnavailable{failure->error == HlsProbeError::NotFound
                                             ? ScenePreviewUnavailableReason::NotFound
                                             : ScenePreviewUnavailableReason::Network});
        co_return;
    }
    const bool live = std::get<HlsProbeOk>(probed).mode == HlsMode::Live;
    auto engaging = engage(live, playlist);
    co_await std::move(engaging);
    if (!*alive)
        co_return;
    // engage() can also end in a failed or unavailable state, and then there is no live stream to
    // watch.
    if (live && (std::holds_alternative<ScenePreviewPlaying>(state()) ||
                 std::holds_alternative<ScenePreviewCountdown>(state())))
        watchForFinished(playlist);
}

QCoro::Task<> ScenePreviewCubit::engage(bool live, std::string url)
{
    const auto alive = m_alive;
    if (!isHttpUrl(url)) {
        setState(ScenePreviewUnavailable{ScenePreviewUnavailableReason::NotFound});
        co_return;
    }
    bool loaded = false;
    // The registry path needs both the mode and a gateway; with either one lacking, the scene
    // loads through the proxy.
    if (m_services.architecture == PlaybackArchitectureMode::RegistryV2 && m_services.gateway) {
        auto loading = loadRegistry(live, url);
        loaded = co_await std::move(loading);
    } else {
        auto loading = loadLegacy(live, url);
        loaded = co_await std::move(loading);
    }
    // A failed load has already set its own state, so there is nothing left to settle.
    if (!*alive || !loaded)
        co_return;
    auto settling = afterLoad(live);
    co_await std::move(settling);
}

QCoro::Task<bool> ScenePreviewCubit::loadLegacy(bool live, std::string url)
{
    const auto alive = m_alive;
    ProxyHlsRequest request;
    request.mediaId = m_payload.videoId;
    request.type = "HlsHevc";
    // The same URL goes in as the live or the recorded source, depending on what the probe found.
    if (live)
        request.liveSource = url;
    else
        request.vodSource = url;
    request.primarySource = MediaSource::Server;
    const auto format = m_services.mediaServer->proxyHlsMediaFormat(request);
    if (!format) {
        setState(ScenePreviewUnavailable{ScenePreviewUnavailableReason::NotFound});
        co_return false;
    }
    VideoInfo video;
    video.id = m_payload.videoId;
    video.size = previewSize;
    // The proxy may answer without a separate live URL; its general URL then serves as the live
    // one.
    if (live)
        video.liveUrl = format->liveUrl ? *format->liveUrl : format->url;
    else
        video.vodUrl = format->url;
    if (format->httpHeaders)
        video.requestHeaders = *format->httpHeaders;
    // A live stream opens at its edge: seeking to a start the edge has not reached yet would ask
    // the player for what does not exist. The settle step below seeks once the edge is past it.
    std::optional<milliseconds> seek;
    if (!live)
        seek = m_clamp.start;
    auto loading = m_services.player->load(std::move(video), seek, true);
    const auto result = co_await std::move(loading);
    // Checked before the result is looked at, because logging and setting the state both need a
    // cubit that is still there.
    if (!*alive)
        co_return false;
    if (!result) {
        logger().warning("The shared scene's video did not load", result.failure());
        setState(ScenePreviewFailed{});
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ScenePreviewCubit::loadRegistry(bool live, std::string url)
{
    const auto alive = m_alive;
    try {
        VideoTrack track;
        track.trackId = m_payload.videoId;
        track.label = m_payload.title.value_or(m_payload.videoId);
        track.dimensions = {previewSize.width, previewSize.height};
        track.lifecycle = live ? TrackLifecycle::Growing : TrackLifecycle::Finalized;
        track.startTime = SessionInstant{};
        PlaybackSourceDescriptor source;
        source.kind = SourceKind::Cloud;
        source.manifestUri = url;
        if (live)
            source.liveManifestUri = url;
        source.usesGrant = true;
        track.sources = {source};
        const auto gateway = m_services.gateway;
        auto registering = gateway->registerTracks({track});
        const auto registration = co_await std::move(registering);
        if (!*alive)
            co_return false;
        // Thrown so that a refused registration takes the same way out as a failing driver: the
        // handler below logs it and sets the failed state.
        if (!registration)
            throw std::runtime_error(registration.failure().toString());
        const auto base = mediaServerBaseUrl(m_services.mediaServer->port());
        const auto &handleId = registration.value().handleId;
        // The driver refers to the adapter, and the adapter to the player, so the adapter is made
        // first and kept in a member for as long as the driver needs it.
        if (!m_driver) {
            m_v2Player = std::make_unique<ControllerPlaybackV2Player>(*m_services.player);
            m_driver = std::make_unique<PlaybackV2Driver>(*m_v2Player, *gateway);
        }
        // Kept so that swapToFinished() can send the same track again with only its lifecycle
        // changed.
        m_track = track;
        VideoInfo video;
        video.id = track.trackId;
        video.size = previewSize;
        // Both manifests are addressed through the handle from the registration, which is why
        // registering has to come first. The archive address is always set, the live one only for
        // a growing track.
        video.vodUrl =
            playbackManifestUri(base, handleId, track.trackId, PlaybackManifestPurpose::Archive);
        if (live)
            video.liveUrl =
                playbackManifestUri(base, handleId, track.trackId, PlaybackManifestPurpose::Live);
        video.startTime = system_clock::time_point(track.startTime);
        video.growing = live;
        // The driver counts in microseconds: a start of 12500 ms is passed as 12500000.
        auto loading = m_driver->load(true, std::move(video), PlaybackIntent::Review,
                                      duration_cast<microseconds>(m_clamp.start));
        co_await std::move(loading);
        if (!*alive)
            co_return false;
    } catch (const std::exception &error) {
        if (!*alive)
            co_return false;
        logger().warning("The shared scene's track did not open", ErrorInfo(error));
        setState(ScenePreviewFailed{});
        co_return false;
    }
    co_return true;
}

QCoro::Task<> ScenePreviewCubit::afterLoad(bool live)
{
    const auto alive = m_alive;
    // Listening starts before the live wait, but onPosition() ignores what it hears until the
    // state set at the end of this method, or by enterCountdown(), replaces the loading state.
    bag(m_services.player->positionStream().listen(
        [this](const milliseconds &position) { onPosition(position); }));
    if (live) {
        // Gives the player time to reach the live edge, so that the position read below says how
        // far the stream has come.
        auto waiting = waitFor(liveSettle);
        co_await std::move(waiting);
        if (!*alive || stopped())
            co_return;
        const auto position = m_services.player->position();
        // With the start at 60000 ms and the edge at 45000 ms, the countdown begins at 15000 ms,
        // provided the gap is larger than countdownThreshold. A smaller gap is not worth a
        // countdown: the preview plays through it.
        if (position < m_clamp.start - countdownThreshold) {
            auto pausing = m_services.player->pause();
            co_await std::move(pausing);
            if (!*alive || stopped())
                co_return;
            enterCountdown(m_clamp.start - position);
            co_return;
        }
        // The edge is already past the scene's start: the scene is in the stream, go back to it.
        if (position > m_clamp.start)
            tasks().start(m_services.player->seekTo(m_clamp.start));
    }
    setState(ScenePreviewPlaying{live});
}

void ScenePreviewCubit::enterCountdown(milliseconds remaining)
{
    // The state must hold the remaining time before the timer runs, because tick() reads it from
    // there and keeps no counter of its own.
    setState(ScenePreviewCountdown{remaining});
    stopCountdown();
    m_countdown = m_services.timers->createTimer([this] { tick(); });
    m_countdown->start(countdownTick);
}

void ScenePreviewCubit::tick()
{
    // A tick that arrives after the state has moved on, or during closing, neither changes the
    // state nor starts the timer again.
    const auto *countdown = std::get_if<ScenePreviewCountdown>(&state());
    if (!countdown || stopped())
        return;
    // A countdown of three ticks shows two, then one, and the third tick starts the player. The
    // state remains a countdown until onPosition() sees a position inside the scene.
    const auto remaining = countdown->remaining - countdownTick;
    if (remaining > milliseconds{0}) {
        setState(ScenePreviewCountdown{remaining});
        m_countdown->start(countdownTick);
        return;
    }
    stopCountdown();
    tasks().start(m_services.player->play());
}

void ScenePreviewCubit::stopCountdown()
{
    // Only stops the timer and keeps the object, since tick() calls this from inside that timer's
    // own callback. enterCountdown() replaces it when a new countdown begins.
    if (m_countdown)
        m_countdown->stop();
}

void ScenePreviewCubit::onPosition(milliseconds position)
{
    // Until the load has settled (a live stream's edge is read after a short wait) the player's
    // positions tell nothing about the scene.
    if (stopped() || std::holds_alternative<ScenePreviewLoading>(state()))
        return;
    const auto action = m_clamp.tickFor(position);
    if (std::holds_alternative<SceneEndReached>(action)) {
        // Every position at or past the end asks for a pause again, while the completed state is
        // set just once.
        tasks().start(m_services.player->pause());
        if (!std::holds_alternative<ScenePreviewCompleted>(state()))
            setState(ScenePreviewCompleted{});
        return;
    }
    if (std::holds_alternative<SceneSnapToStart>(action)) {
        // While the live edge is short of the start there is nothing to seek to: the countdown
        // (or the few seconds before the start) plays on from the edge.
        if (std::holds_alternative<ScenePreviewCountdown>(state()))
            return;
        // With the start at 60000 ms, a live stream 58000 ms long is left to play on; at 61000 ms
        // the start exists and the seek is made. A finished recording skips this check, because
        // live() is false for it.
        if (live() && m_services.player->duration() <= m_clamp.start)
            return;
        tasks().start(m_services.player->seekTo(m_clamp.start));
        return;
    }
    // The position is inside the scene here, so the countdown is over even if its timer has time
    // left. Only a live load enters a countdown, hence the live flag on the new state.
    if (std::holds_alternative<ScenePreviewCountdown>(state())) {
        stopCountdown();
        setState(ScenePreviewPlaying{true});
    }
}

void ScenePreviewCubit::watchForFinished(std::string url)
{
    bag(m_services.probe->watch(url).listen([this, url](const HlsProbeResult &result) {
        const auto *ok = std::get_if<HlsProbeOk>(&result);
        // Probe failures and reports that the stream is still live are passed over; the preview
        // just goes on with what it has.
        if (!ok || ok->mode != HlsMode::Vod || stopped())
            return;
        tasks().start(swapToFinished(url));
    }));
}

QCoro::Task<> ScenePreviewCubit::swapToFinished(std::string url)
{
    const auto alive = m_alive;
    // With a driver, the finished track is handed over under the same track id. Without one, the
    // player has to load the recorded URL anew.
    if (m_driver && m_track) {
        auto track = *m_track;
        track.lifecycle = TrackLifecycle::Finalized;
        auto updating = m_driver->updateTrack(track);
        const auto updated = co_await std::move(updating);
        if (!*alive)
            co_return;
        if (!updated)
            logger().warning("The finished recording did not replace the live track",
                             updated.failure());
        m_track = track;
    } else {
        // Read before the load, which replaces the video, so that the recording carries on where
        // the live stream was.
        const auto position = m_services.player->position();
        ProxyHlsRequest request;
        request.mediaId = m_payload.videoId;
        request.type = "HlsHevc";
        request.vodSource = url;
        request.primarySource = MediaSource::Server;
        const auto format = m_services.mediaServer->proxyHlsMediaFormat(request);
        // Without a format there is nothing to change to, so the live stream stays loaded.
        if (!format)
            co_return;
        VideoInfo video;
        video.id = m_payload.videoId;
        video.size = previewSize;
        video.vodUrl = format->url;
        if (format->httpHeaders)
            video.requestHeaders = *format->httpHeaders;
        // A scene that has already ended must not start again because its source was replaced; it
        // is loaded paused.
        const bool playing = !std::holds_alternative<ScenePreviewCompleted>(state());
        auto loading = m_services.player->load(std::move(video), position, playing);
        const auto loaded = co_await std::move(loading);
        if (!*alive)
            co_return;
        if (!loaded)
            logger().warning("The finished recording did not load", loaded.failure());
    }
    if (stopped() || !std::holds_alternative<ScenePreviewPlaying>(state()))
        co_return;
    // Clears the live flag, after which onPosition() seeks back to the start without comparing the
    // stream's length first. A completed scene never gets here and keeps its state.
    setState(ScenePreviewPlaying{false});
}

QString ScenePreviewCubit::formatCountdown(milliseconds remaining)
{
    // Part seconds are cut off: 75900 ms read "01:15". The range keeps both fields at two digits,
    // so a negative time reads "00:00" and anything longer stops at "99:59".
    const auto seconds =
        std::clamp<std::int64_t>(duration_cast<std::chrono::seconds>(remaining).count(), 0, 5999);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ScenePreviewCubit::unavailableText(ScenePreviewUnavailableReason reason)
{
    // Any reason other than not found is shown as a lost connection.
    return reason == ScenePreviewUnavailableReason::NotFound
               ? tr("This scene is no longer available.")
               : tr("Lost connection. Please try again shortly.");
}

QString ScenePreviewCubit::failedText()
{
    return tr("Could not load the scene.");
}

QString ScenePreviewCubit::countdownText() const
{
    // Empty in every state but the countdown.
    const auto *countdown = std::get_if<ScenePreviewCountdown>(&state());
    return countdown ? formatCountdown(countdown->remaining) : QString();
}

QString ScenePreviewCubit::messageText() const
{
    // Only the failed and the unavailable state have a message; the others give an empty string.
    if (std::holds_alternative<ScenePreviewFailed>(state()))
        return failedText();
    if (const auto *unavailable = std::get_if<ScenePreviewUnavailable>(&state()))
        return unavailableText(unavailable->reason);
    return {};
}

bool ScenePreviewCubit::live() const
{
    // Tells about the state, not the stream: while loading, counting down or completed it is false
    // even for a live stream.
    const auto *playing = std::get_if<ScenePreviewPlaying>(&state());
    return playing && playing->live;
}

} // namespace zavro

#include "moc_scene_preview_cubit.cpp"
