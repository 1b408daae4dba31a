/*
 * Connects a video player to a playback coordinator: load opens a registered track, and the hooks
 * installed on the player turn its play, pause, seek and lifecycle calls into coordinator commands
 * in session time. The coordinator is created by the first successful lookup in load and reused
 * afterwards; before that, most commands do nothing. m_registration and m_video describe the same
 * open track. When a finalized track ends, its successor is announced, if need be after a timed
 * gap. Coroutines that use members after an await hold a copy of m_alive and test it first,
 * because the driver may be destroyed meanwhile.
 */
#include "app/features/session/session_v2_playback_driver.h"

#include "core/async/shared_outcome.h"
#include "core/log/persistent_log_writer.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace zavro {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

microseconds toMicros(milliseconds value)
{
    return duration_cast<microseconds>(value);
}

// Cuts off fractions: 1999 microseconds become 1 millisecond.
milliseconds toMillis(microseconds value)
{
    return duration_cast<milliseconds>(value);
}

/// Timers count whole milliseconds: a remaining gap of a fraction of one still waits one.
milliseconds ceilMillis(microseconds value)
{
    // 1200 microseconds become 2 milliseconds; a plain cast would give 1 and end the gap early.
    return std::chrono::ceil<milliseconds>(value);
}

} // namespace

PlaybackV2Driver::PlaybackV2Driver(PlaybackV2Player &player, MediaServerPlaybackGateway &gateway,
                                   PlaybackV2DriverOptions options)
    : m_player(player), m_gateway(gateway), m_commandGateway(gateway.commandScope()),
      m_options(std::move(options)), m_port(player)
{
    // Options left empty get their defaults here, before the hooks are installed, so the other
    // methods use the timers and clocks without testing them.
    if (!m_options.timers)
        m_options.timers = qtTimerSource();
    if (!m_options.steadyClock)
        m_options.steadyClock = [] { return std::chrono::steady_clock::now(); };
    if (!m_options.wallClock)
        m_options.wallClock = [] { return std::chrono::system_clock::now(); };
    PlaybackCoordinatorBindings bindings;
    bindings.play = [this] { return play(); };
    bindings.pause = [this] { return pause(); };
    bindings.seekToDisplayedPosition = [this](milliseconds position) {
        // No forced intent: the seek itself decides between live edge and review.
        return seekToDisplayedPosition(position, std::nullopt);
    };
    bindings.showLiveEdge = [this] { return showLiveEdge(); };
    bindings.onRendererFailure = [this](const Failure &failure) { onRendererFailure(failure); };
    bindings.onRendererCompleted = [this](milliseconds position) { onRendererCompleted(position); };
    bindings.onAppInactive = [this] { onAppInactive(); };
    bindings.onAppHidden = [this] { onAppHidden(); };
    bindings.onAppResumed = [this] { onAppResumed(); };
    bindings.showsLivestreamOverride = [this]() -> std::optional<Stream<bool>> {
        return m_liveEdge.stream();
    };
    bindings.durationOverride = [this] { return durationOverride(); };
    m_player.installPlaybackCoordinator(std::move(bindings));
}

// The shared flag is cleared first, so a coroutine that resumes during or after teardown returns
// before it touches a member. After dispose the hooks are already detached.
PlaybackV2Driver::~PlaybackV2Driver()
{
    *m_alive = false;
    m_tasks.close();
    m_gapTimer.reset();
    // The hooks name this driver: a player that outlives it must not call them.
    if (!m_disposed)
        m_player.detachPlaybackCoordinator();
}

// Looks up both of the video's URLs and prefers the live registration. The result must carry the
// video's own id, and if both URLs are registered they must agree on handle and track; otherwise
// there is none, and load reports the endpoint as no longer active.
std::optional<RegisteredPlaybackTrack>
PlaybackV2Driver::registrationFor(const VideoInfo &video) const
{
    const auto archive = m_gateway.registeredTrackForUrl(video.vodUrl);
    const auto live = m_gateway.registeredTrackForUrl(video.liveUrl);
    const auto &chosen = live ? live : archive;
    if (!chosen || chosen->track.trackId != video.id)
        return std::nullopt;
    if (archive && live &&
        (archive->handleId != live->handleId || archive->track.trackId != live->track.trackId))
        return std::nullopt;
    return chosen;
}

// A track with a known end yields that end. One without yields the wall clock, so the result moves
// on from call to call.
SessionInstant PlaybackV2Driver::latestKnownSessionTime(const VideoTrack &track) const
{
    if (const auto end = track.sessionEnd())
        return *end;
    return std::chrono::time_point_cast<microseconds>(m_options.wallClock());
}

bool PlaybackV2Driver::isPlayingDesired() const
{
    return m_coordinator &&
           m_coordinator->snapshot().desiredAction == PlaybackDesiredAction::Playing;
}

QCoro::Task<> PlaybackV2Driver::load(bool autoplay, VideoInfo video,
                                     std::optional<PlaybackIntent> initialIntent,
                                     std::optional<microseconds> seekDuration, bool seekToEnd)
{
    if (m_disposed)
        co_return;
    const auto alive = m_alive;
    // A gap still running for the previous track would otherwise announce that track's successor
    // after the new video has opened.
    cancelPendingContinuation();
    const auto registration = registrationFor(video);
    if (!registration) {
        m_player.setSourceError(
            Failure::notAvailable("Playback handle", "Playback-v2 endpoint is no longer active")
                .withSupportData(nlohmann::ordered_json{{"videoId", video.id}}));
        co_return;
    }
    m_registration = registration;
    m_video = video;
    m_port.prepare(video);
    const auto track = registration->track;
    // A given intent wins. Otherwise a video without a live URL, a start position or a request for
    // the end all mean review, and only a plain load of a live video follows the edge.
    const auto intent = initialIntent                                   ? *initialIntent
                        : (!video.liveUrl || seekDuration || seekToEnd) ? PlaybackIntent::Review
                                                                        : PlaybackIntent::LiveEdge;
    // For review a missing start position counts as zero. With a live-edge intent, seekDuration is
    // not used.
    const auto sessionTime = intent == PlaybackIntent::LiveEdge
                                 ? latestKnownSessionTime(track)
                                 : track.timelineMapping().sessionTimeForPosition(
                                       seekDuration.value_or(microseconds{0}));
    const PlaybackTarget target{track.selectionKey(), track.trackId, intent, sessionTime};
    // Created once: later loads open their track on the same coordinator, and its snapshots keep
    // arriving through the one subscription.
    if (!m_coordinator) {
        m_coordinator = std::make_unique<PlaybackCoordinator>(
            *m_commandGateway, m_port,
            [this](const std::string &operation, const Failure &failure) {
                onCoordinatorFailure(operation, failure);
            },
            target, m_options.timers);
        m_snapshots = m_coordinator->snapshots().listen(
            [this](const PlaybackSnapshot &snapshot) { onSnapshot(snapshot); });
    }
    auto preparing = m_player.prepareOpenFromCoordinator(video);
    co_await std::move(preparing);
    if (!*alive || m_disposed)
        co_return;
    // Started here but awaited further down, so play or pause is already requested while the open
    // is under way.
    auto opening = m_coordinator->openTrack(target, registration->handleId, track,
                                            seekToEnd ? ArchiveIslandSelection::LatestAvailable
                                                      : ArchiveIslandSelection::ContainingTarget);
    // A load to the end is paused even with autoplay set; enterArchiveTail then moves to the final
    // stretch.
    if (!autoplay || seekToEnd) {
        auto pausing = m_coordinator->pause();
        co_await std::move(pausing);
    } else {
        auto playing = m_coordinator->play();
        co_await std::move(playing);
    }
    // Awaited whatever happened meanwhile: the open runs on in the coordinator's queue.
    co_await std::move(opening);
    // Another load may have replaced the track during the awaits. Only if the same handle and
    // track are still registered may the tail be entered.
    if (!*alive || m_disposed || !seekToEnd || !m_registration ||
        m_registration->handleId != registration->handleId ||
        m_registration->track.trackId != registration->track.trackId)
        co_return;
    auto tail = enterArchiveTail(registration->handleId);
    co_await std::move(tail);
}

// Moves to shortly before the end of the open recording. This needs the player's duration, which
// may not be known right after opening.
QCoro::Task<> PlaybackV2Driver::enterArchiveTail(std::string handleId)
{
    const auto alive = m_alive;
    auto duration = m_player.duration();
    if (duration <= milliseconds{0}) {
        // Shared by the listener and the timer: the first positive duration or the end of the wait
        // lets the coroutine go on, whichever comes first. The subscription and the timer are
        // locals of this block and end with it.
        const auto seen = std::make_shared<SharedOutcome<bool>>();
        auto watch = m_player.durationStream().listen([seen](milliseconds value) {
            if (value > milliseconds{0})
                seen->complete(true);
        });
        auto timeout = m_options.timers->createTimer([seen] { seen->complete(false); });
        timeout->start(archiveTailWait);
        co_await SharedOutcome<bool>::wait(seen);
        if (!*alive)
            co_return;
        duration = m_player.duration();
    }
    // After a timeout the duration may still be zero; the video then stays where the open left it.
    // The handle is compared again because the wait leaves time for another load.
    if (duration <= milliseconds{0} || m_disposed || !m_coordinator || !m_registration ||
        m_registration->handleId != handleId)
        co_return;
    // A recording no longer than the lead is entered at its start, not at a negative position.
    const auto position = duration > archiveTailLead ? duration - archiveTailLead : milliseconds{0};
    const auto time =
        m_registration->track.timelineMapping().sessionTimeForPosition(toMicros(position));
    auto entering = m_coordinator->enterCabinArchiveTail(time);
    co_await std::move(entering);
}

// Takes over new data for the open track, such as its end once it is finalized. With nothing open
// it succeeds without doing anything, and a different track id is refused, since switching tracks
// is the task of load.
QCoro::Task<Result<void>> PlaybackV2Driver::updateTrack(VideoTrack track)
{
    if (m_disposed || !m_registration || !m_coordinator)
        co_return Result<void>{};
    if (track.trackId != m_registration->track.trackId)
        co_return Failure::validation(
            {{"trackId", {"Active playback track identity cannot change"}}},
            "Active playback track identity cannot change");
    const auto alive = m_alive;
    // A copy, because a load during the await may replace m_registration. The handle comparison
    // below detects that, and the newer track is then left alone.
    const auto seen = *m_registration;
    auto updating = m_coordinator->updateTrack(track);
    const auto updated = co_await std::move(updating);
    if (!*alive || m_disposed || !m_registration || !m_video ||
        m_registration->handleId != seen.handleId)
        co_return Result<void>{};
    if (!updated.ok())
        co_return updated;

    // A reference into m_registration, so the old mapping has to be used before the registration
    // is replaced further down. It converts the player's position to a session time, which stays
    // meaningful when the new track maps positions differently.
    const auto &old = m_registration->track;
    std::optional<SessionInstant> resume;
    if (track.lifecycle == TrackLifecycle::Finalized &&
        m_coordinator->snapshot().target.intent == PlaybackIntent::LiveEdge)
        resume = old.timelineMapping().sessionTimeForPosition(toMicros(m_player.position()));

    VideoInfo next = *m_video;
    // Without a live URL, later seeks near the end count as review and no longer as the live edge.
    if (track.lifecycle == TrackLifecycle::Finalized)
        next.liveUrl.reset();
    next.startTime = std::chrono::system_clock::time_point(track.startTime);
    next.timelineScale = track.timelineScale;
    m_video = next;
    m_port.prepare(next);
    m_player.updateVideoMetadataFromCoordinator(next);
    // A registration the gateway holds for the archive URL is preferred, as it brings its own
    // handle. Otherwise the current handle stays and only the track data changes.
    if (auto again = m_gateway.registeredTrackForUrl(next.vodUrl))
        m_registration = std::move(again);
    else
        m_registration->track = track;

    if (!resume)
        co_return Result<void>{};
    // The session time is converted back with the new mapping. A position at or past the known
    // duration is pulled back to archiveTailLead before the end, or to zero if the track is
    // shorter than that; a position before the start becomes zero.
    auto position = track.timelineMapping().positionForSessionTime(*resume);
    if (track.duration) {
        const auto cap = *track.duration > toMicros(archiveTailLead)
                             ? *track.duration - toMicros(archiveTailLead)
                             : microseconds{0};
        position = std::min(position, cap);
    }
    position = std::max(position, microseconds{0});
    auto seeking = m_coordinator->seekToSessionTime(
        track.timelineMapping().sessionTimeForPosition(position), PlaybackIntent::Review);
    co_return co_await std::move(seeking);
}

QCoro::Task<> PlaybackV2Driver::play()
{
    trace("Play requested");
    const auto alive = m_alive;
    if (m_coordinator) {
        auto playing = m_coordinator->play();
        co_await std::move(playing);
        if (!*alive)
            co_return;
    }
    // A gap held by a pause goes on here. While the app is suspended it stays held, and
    // onAppResumed starts it.
    if (m_pending && m_coordinator &&
        m_coordinator->snapshot().interruption != PlaybackInterruption::AppLifecycleSuspended)
        startGapClock();
}

QCoro::Task<> PlaybackV2Driver::pause()
{
    trace("Pause requested");
    // Stopped before the await below, so the gap cannot run out while the coordinator is still
    // pausing.
    if (m_pending)
        pauseGapClock();
    if (m_coordinator) {
        auto pausing = m_coordinator->pause();
        co_await std::move(pausing);
    }
}

QCoro::Task<> PlaybackV2Driver::showLiveEdge()
{
    trace("Live edge requested");
    cancelPendingContinuation();
    if (!m_coordinator || !m_registration)
        co_return;
    auto seeking = m_coordinator->seekToSessionTime(latestKnownSessionTime(m_registration->track),
                                                    PlaybackIntent::LiveEdge);
    co_await std::move(seeking);
}

QCoro::Task<> PlaybackV2Driver::seekForReview(milliseconds position)
{
    return seekToDisplayedPosition(position, PlaybackIntent::Review);
}

QCoro::Task<> PlaybackV2Driver::seekToDisplayedPosition(milliseconds position,
                                                        std::optional<PlaybackIntent> forcedIntent)
{
    trace("Seek requested", "debug", {{"positionMs", std::to_string(position.count())}});
    // Any seek request drops a pending continuation, even one that is then ignored for its
    // negative position.
    cancelPendingContinuation();
    if (!m_coordinator || !m_registration || !m_video || position < milliseconds{0})
        co_return;
    const auto time =
        m_registration->track.timelineMapping().sessionTimeForPosition(toMicros(position));
    // Without a forced intent, a seek that ends less than liveEdgeWindow before the end of a video
    // with a live URL returns to the live edge. A position past the end gives a negative distance
    // and counts as live edge too.
    const auto intent = forcedIntent ? *forcedIntent
                        : m_video->liveUrl && m_player.duration() - position < liveEdgeWindow
                            ? PlaybackIntent::LiveEdge
                            : PlaybackIntent::Review;
    auto seeking = m_coordinator->seekToSessionTime(time, intent);
    co_await std::move(seeking);
}

// Before the first load there is no engine to recover, so the failure is shown directly.
// Afterwards a recovery is started instead, and the given failure itself is not displayed.
void PlaybackV2Driver::reportFailure(const Failure &failure)
{
    if (m_disposed)
        return;
    if (!m_coordinator) {
        m_player.setSourceError(failure);
        return;
    }
    m_tasks.start(m_coordinator->recoverEngine());
}

void PlaybackV2Driver::onRendererFailure(const Failure &failure)
{
    trace("Renderer failed", "error", {{"type", failure.kindName()}});
    if (!m_disposed && m_coordinator)
        m_tasks.start(m_coordinator->recoverEngine());
}

void PlaybackV2Driver::onRendererCompleted(milliseconds enginePosition)
{
    // A completion reported again while the first is being handled, or during a gap, is dropped;
    // otherwise the successor could be announced twice.
    if (m_disposed || !m_coordinator || !m_registration || m_pending || m_completing)
        return;
    m_completing = true;
    m_tasks.start(
        handleCompletion(m_port.sourcePositionForEnginePosition(toMicros(enginePosition))));
}

QCoro::Task<> PlaybackV2Driver::handleCompletion(microseconds sourcePosition)
{
    const auto alive = m_alive;
    // A copy, because announcing the next track may lead to a load that replaces m_registration.
    const auto track = m_registration->track;
    // Only a finalized track can hand over to a successor, and only if both callbacks are set. In
    // the other cases the coordinator is told of the completion.
    if (track.lifecycle == TrackLifecycle::Finalized && m_options.continuationResolver &&
        m_options.onContinuationReady) {
        const auto continuation = m_options.continuationResolver(track.trackId);
        if (continuation.status == ChainContinuationStatus::Next && continuation.nextTrackId) {
            beginContinuation(continuation, track.trackId);
            m_completing = false;
            co_return;
        }
    }
    std::exception_ptr error;
    try {
        // The end is taken from the track's duration where known, and otherwise from the position
        // at which the renderer stopped.
        auto reporting = m_coordinator->reportRendererCompleted(
            track.duration.value_or(sourcePosition), track.sessionEnd(), sourcePosition);
        co_await std::move(reporting);
    } catch (...) {
        // Held back until m_completing is reset. Left set, the flag would make onRendererCompleted
        // ignore every later completion.
        error = std::current_exception();
    }
    if (*alive)
        m_completing = false;
    if (error)
        std::rethrow_exception(error);
}

// With a positive gap the successor is kept in m_pending and the gap is reported through
// onGapChanged; without one it is announced at once. The clock runs only while playback is wanted,
// so a gap that begins paused waits for play.
void PlaybackV2Driver::beginContinuation(ChainContinuation continuation, std::string endedTrackId)
{
    if (m_disposed)
        return;
    if (continuation.gap > microseconds{0}) {
        m_remainingGap = continuation.gap;
        m_pending = PendingContinuation{continuation, std::move(endedTrackId)};
        if (m_options.onGapChanged)
            m_options.onGapChanged(continuation);
        if (isPlayingDesired())
            startGapClock();
        return;
    }
    m_options.onContinuationReady(endedTrackId, continuation.nextTrackId.value_or(std::string{}),
                                  isPlayingDesired());
}

void PlaybackV2Driver::startGapClock()
{
    // Calling this while the clock runs changes nothing, so play and resume may both ask for it.
    if (!m_pending || (m_gapTimer && m_gapTimer->isActive()) || m_remainingGap <= microseconds{0})
        return;
    // Noted so that pauseGapClock can work out how much of the gap has passed.
    m_gapStarted = m_options.steadyClock();
    m_gapTimer = m_options.timers->createTimer([this] { finishGap(); });
    m_gapTimer->start(ceilMillis(m_remainingGap));
}

void PlaybackV2Driver::pauseGapClock()
{
    if (!m_pending || !m_gapTimer || !m_gapTimer->isActive())
        return;
    m_gapTimer.reset();
    const auto elapsed = m_gapStarted
                             ? duration_cast<microseconds>(m_options.steadyClock() - *m_gapStarted)
                             : microseconds{0};
    m_gapStarted.reset();
    // A gap of 5 s paused after 2 s keeps 3 s for the next start. The lower bound below matters
    // because startGapClock ignores a remainder of zero, and the successor would then never be
    // announced.
    m_remainingGap -= elapsed;
    // The gap is never lost entirely: what is left is waited out once playing again.
    if (m_remainingGap < microseconds{1})
        m_remainingGap = milliseconds{1};
}

void PlaybackV2Driver::finishGap()
{
    if (m_disposed || !m_pending)
        return;
    // The timer is this call's own: destroying it here is allowed.
    m_gapTimer.reset();
    m_gapStarted.reset();
    // m_pending is kept in this case, so the successor is still announced after the resume.
    if (m_coordinator &&
        m_coordinator->snapshot().interruption == PlaybackInterruption::AppLifecycleSuspended) {
        // A suspended app lets no gap run out: the rest comes right after the resume.
        m_remainingGap = milliseconds{1};
        return;
    }
    m_remainingGap = microseconds{0};
    // Taken out before the callbacks run: a callback that loads the next video reaches
    // cancelPendingContinuation, which must find nothing pending or it would report the end of the
    // gap a second time.
    const auto pending = std::move(*m_pending);
    m_pending.reset();
    if (m_options.onGapChanged)
        m_options.onGapChanged(std::nullopt);
    if (m_options.onContinuationReady)
        m_options.onContinuationReady(pending.endedTrackId,
                                      pending.continuation.nextTrackId.value_or(std::string{}),
                                      isPlayingDesired());
}

// May be called at any time; onGapChanged hears of it only if a gap was actually pending.
void PlaybackV2Driver::cancelPendingContinuation()
{
    m_gapTimer.reset();
    m_gapStarted.reset();
    m_remainingGap = microseconds{0};
    const bool had = m_pending.has_value();
    m_pending.reset();
    if (had && m_options.onGapChanged)
        m_options.onGapChanged(std::nullopt);
}

// Being inactive does not stop the gap clock; only being hidden does.
void PlaybackV2Driver::onAppInactive()
{
    if (m_coordinator)
        (void)m_coordinator->appInactive();
}

void PlaybackV2Driver::onAppHidden()
{
    // Time spent hidden does not count towards the gap; the remainder is kept for the resume.
    if (m_pending)
        pauseGapClock();
    if (m_coordinator)
        (void)m_coordinator->appHidden();
}

void PlaybackV2Driver::onAppResumed()
{
    if (m_coordinator)
        (void)m_coordinator->appResumed();
    // A gap whose playback was paused stays held after the resume until play is called.
    if (m_pending && isPlayingDesired())
        startGapClock();
}

void PlaybackV2Driver::onSnapshot(const PlaybackSnapshot &snapshot)
{
    const std::string engine = memberName(snapshot.engine);
    const std::string action = memberName(snapshot.desiredAction);
    const std::string probe = memberName(snapshot.probe);
    const std::string interruption = memberName(snapshot.interruption);
    const std::string intent = memberName(snapshot.target.intent);
    // The five values joined serve as a key: a snapshot that differs only in other fields writes
    // no log entry.
    const auto line = engine + "/" + action + "/" + probe + "/" + interruption + "/" + intent;
    if (line != m_lastStateLine) {
        m_lastStateLine = line;
        trace("Playback state changed", "debug",
              {{"engine", engine},
               {"action", action},
               {"probe", probe},
               {"interruption", interruption},
               {"intent", intent}});
    }
    const bool liveEdge = snapshot.target.intent == PlaybackIntent::LiveEdge;
    // Listeners hear only real changes of the live-edge flag, while the probe state below is
    // passed on with every snapshot.
    if (m_liveEdge.value() != liveEdge)
        m_liveEdge.add(liveEdge);
    m_player.updateProbeFromCoordinator(snapshot.probe == PlaybackProbeState::Waiting);
}

// Sorts the coordinator's failures: cancellations are ignored, a renderer failure first gets a
// recovery attempt, and the rest is logged and shown on the player.
void PlaybackV2Driver::onCoordinatorFailure(const std::string &operation, const Failure &failure)
{
    if (m_disposed || failure.kind() == FailureKind::Cancelled)
        return;
    const bool refused = m_port.isRendererFailure(failure);
    if (refused && m_coordinator) {
        trace("Renderer open failed", "warning", {{"type", failure.kindName()}});
        // recoverAfterRefusal reports under this name. Without the test, a recovery that fails in
        // the renderer would start the next one without end.
        if (operation != "engine-recovery-failed") {
            m_tasks.start(recoverAfterRefusal());
            return;
        }
    }
    if (auto *writer = PersistentLogWriter::instance()) {
        const nlohmann::ordered_json context{
            {"trackId", m_registration ? nlohmann::ordered_json(m_registration->track.trackId)
                                       : nlohmann::ordered_json(nullptr)}};
        writer->log("error", "Playback", "Coordinator failed during " + operation, &context,
                    failure.toString());
    }
    // A Failure of its own is shown as it is; an error the coordinator only caught is named by
    // the step it broke.
    if (!refused && failure.kind() == FailureKind::Unknown) {
        m_player.setSourceError(
            Failure::unknown("Playback coordinator failed during " + operation)
                .withSupportData(nlohmann::ordered_json{
                    {"error", failure.message().value_or(failure.toString())}}));
        return;
    }
    m_player.setSourceError(failure);
}

// Reports a failed recovery back to onCoordinatorFailure under the name that rules out a second
// attempt, so the user gets to see it.
QCoro::Task<> PlaybackV2Driver::recoverAfterRefusal()
{
    const auto alive = m_alive;
    auto recovering = m_coordinator->recoverEngine();
    const auto recovered = co_await std::move(recovering);
    if (*alive && !recovered.ok())
        onCoordinatorFailure("engine-recovery-failed", recovered.failure());
}

// Gives a duration only for a finalized track that knows its own; a track still growing has no
// fixed length to impose on the player.
std::optional<milliseconds> PlaybackV2Driver::durationOverride() const
{
    if (m_disposed || !m_registration)
        return std::nullopt;
    const auto &track = m_registration->track;
    if (track.lifecycle != TrackLifecycle::Finalized || !track.duration)
        return std::nullopt;
    return toMillis(*track.duration);
}

void PlaybackV2Driver::trace(const std::string &message, const std::string &level,
                             std::vector<std::pair<std::string, std::string>> context) const
{
    auto *writer = PersistentLogWriter::instance();
    if (!writer)
        return;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Null before the first load, so commands can be traced without an open track.
    json["trackId"] = m_registration ? nlohmann::ordered_json(m_registration->track.trackId)
                                     : nlohmann::ordered_json(nullptr);
    for (auto &[key, value] : context)
        json[key] = std::move(value);
    writer->log(level, "Playback", message, &json);
}

QCoro::Task<> PlaybackV2Driver::dispose()
{
    if (m_disposed)
        co_return;
    // Set before anything else, so a second call returns at once, without waiting for the first to
    // finish, and calls arriving during the await below find the driver closed.
    m_disposed = true;
    const auto alive = m_alive;
    cancelPendingContinuation();
    m_player.detachPlaybackCoordinator();
    if (m_coordinator) {
        // Disposal is started before the subscription is cancelled, so snapshots sent while it
        // starts still reach onSnapshot.
        auto disposing = m_coordinator->dispose();
        m_snapshots.cancel();
        co_await std::move(disposing);
        if (!*alive)
            co_return;
    }
    // Closed last, because onSnapshot adds to this stream for as long as it is subscribed.
    m_liveEdge.close();
}

} // namespace zavro
