#include "playback/playback_coordinator.h"

#include "playback/playback_reducer.h"

#include <exception>
#include <utility>
#include <vector>

namespace zavro {

namespace {

using std::chrono::microseconds;

PlaybackEvent withInterruption(PlaybackInterruption interruption)
{
    PlaybackEvent event;
    event.interruption = interruption;
    return event;
}

PlaybackEvent withTarget(PlaybackTarget target, TrackLifecycle lifecycle)
{
    PlaybackEvent event;
    event.target = std::move(target);
    event.lifecycle = lifecycle;
    return event;
}

PlaybackEvent withLifecycle(TrackLifecycle lifecycle)
{
    PlaybackEvent event;
    event.lifecycle = lifecycle;
    return event;
}

LiveEdgeAvailability liveEdgeOf(const VideoTrack &track)
{
    if (track.lifecycle == TrackLifecycle::Finalized)
        return LiveEdgeAvailability::Absent;
    for (const auto &source : track.sources) {
        if (source.liveManifestUri)
            return LiveEdgeAvailability::Available;
    }
    return LiveEdgeAvailability::TemporarilyUnavailable;
}

Failure trackIdentityFailure()
{
    return Failure::validation({{"trackId", {"Track identity cannot change in place"}}},
                               "Track identity cannot change in place");
}

} // namespace

PlaybackCoordinator::PlaybackCoordinator(PlaybackGateway &gateway, PlaybackEnginePort &engine,
                                         FailureCallback onFailure, PlaybackTarget firstTarget,
                                         std::shared_ptr<TimerSource> timers)
    : m_gateway(gateway), m_engine(engine), m_onFailure(std::move(onFailure)),
      m_timers(timers ? std::move(timers) : qtTimerSource()),
      m_snapshot(PlaybackSnapshot::initial(std::move(firstTarget))),
      m_queueTail(std::make_shared<Settled>())
{
    m_queueTail->complete(true);
}

PlaybackCoordinator::~PlaybackCoordinator()
{
    *m_alive = false;
    m_retryTimer.reset();
    if (m_retrySignal)
        m_retrySignal->complete(true);
    m_snapshots.close();
}

Failure PlaybackCoordinator::disposedFailure()
{
    return Failure::unsupportedOperation("PlaybackCoordinator is disposed");
}

bool PlaybackCoordinator::isCurrent(std::int64_t generation) const
{
    return *m_alive && !m_disposed && m_snapshot.commandGeneration == generation;
}

void PlaybackCoordinator::record(PlaybackEventKind kind, std::int64_t generation,
                                 PlaybackEvent event)
{
    event.kind = kind;
    event.generation = generation;
    if (!PlaybackReducer::accepts(m_snapshot, event))
        return;
    m_snapshot = PlaybackReducer::reduce(m_snapshot, event);
    // A copy: a listener may emit again while this one is delivered.
    const auto published = m_snapshot;
    m_snapshots.add(published);
}

void PlaybackCoordinator::publishLiveEdge(const VideoTrack &track)
{
    PlaybackEvent event;
    event.liveEdgeAvailability = liveEdgeOf(track);
    record(PlaybackEventKind::LiveEdgeAvailabilityChanged, m_snapshot.commandGeneration, event);
}

Result<std::int64_t> PlaybackCoordinator::beginCommand(PlaybackInterruption interruption,
                                                       bool opensEngine)
{
    if (m_disposed)
        return disposedFailure();
    const auto generation = m_snapshot.commandGeneration + 1;
    cancelRetry();
    m_gateway.supersede(generation);
    m_engine.supersede(generation);
    record(opensEngine ? PlaybackEventKind::CommandStarted : PlaybackEventKind::GenerationAdvanced,
           generation, withInterruption(interruption));
    return generation;
}

QCoro::Task<> PlaybackCoordinator::enqueue(std::string reason, std::int64_t generation, Step step)
{
    auto previous = m_queueTail;
    auto mine = std::make_shared<Settled>();
    m_queueTail = mine;
    return runStep(std::move(previous), std::move(mine), std::move(reason), generation,
                   std::move(step));
}

QCoro::Task<> PlaybackCoordinator::runStep(std::shared_ptr<Settled> previous,
                                           std::shared_ptr<Settled> mine, std::string reason,
                                           std::int64_t generation, Step step)
{
    const auto alive = m_alive;
    co_await Settled::wait(previous);
    if (*alive && isCurrent(generation)) {
        std::optional<Failure> failure;
        try {
            auto running = step();
            auto ran = co_await std::move(running);
            if (!ran.ok())
                failure = ran.failure();
        } catch (...) {
            failure = failureFromException(std::current_exception());
        }
        if (failure && *alive && isCurrent(generation)) {
            if (m_onFailure)
                m_onFailure(reason, *failure);
            record(PlaybackEventKind::EngineFailed, generation);
        }
    }
    mine->complete(true);
}

QCoro::Task<Result<void>> PlaybackCoordinator::openTrack(PlaybackTarget target,
                                                         std::string handleId, VideoTrack track,
                                                         ArchiveIslandSelection selection)
{
    const auto begun = beginCommand(PlaybackInterruption::SwitchingTrack);
    if (!begun.ok())
        co_return begun.failure();
    const auto generation = *begun;
    if (m_handleId && *m_handleId != handleId)
        m_retiredHandles.insert(*m_handleId);
    m_handleId = handleId;
    m_track = track;
    m_selection = selection;
    record(PlaybackEventKind::TargetChanged, generation, withTarget(target, track.lifecycle));
    publishLiveEdge(track);
    auto queued = enqueue("open-track-failed", generation,
                          [this, generation] { return openActive(generation); });
    co_await std::move(queued);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PlaybackCoordinator::openActive(std::int64_t generation)
{
    const auto alive = m_alive;
    if (!m_handleId || !m_track || !isCurrent(generation))
        co_return Result<void>{};
    const auto handleId = *m_handleId;
    const auto track = *m_track;
    const auto target = m_snapshot.target;
    const auto purpose = target.intent == PlaybackIntent::LiveEdge
                             ? PlaybackManifestPurpose::Live
                             : PlaybackManifestPurpose::Archive;
    const bool archive = purpose == PlaybackManifestPurpose::Archive;
    const auto mapping = track.timelineMapping();
    const auto targetPosition = mapping.positionForSessionTime(target.sessionTime);

    auto opening =
        m_gateway.open(generation, handleId, purpose, track, targetPosition, m_selection);
    const auto opened = co_await std::move(opening);
    if (!*alive || !isCurrent(generation))
        co_return Result<void>{};
    if (!opened.ok())
        co_return opened.failure();
    auto endpoint = opened.value();

    record(PlaybackEventKind::ProbeStarted, generation);
    while (isCurrent(generation)) {
        auto probing = m_gateway.preflight(generation, endpoint);
        const auto probed = co_await std::move(probing);
        if (!*alive || !isCurrent(generation))
            co_return Result<void>{};
        if (!probed.ok())
            co_return probed.failure();
        const auto &result = probed.value();
        if (result.outcome == PlaybackProbeOutcome::Ready) {
            endpoint = endpoint.withViewOrigin(result.viewOrigin);
            record(PlaybackEventKind::ProbeReady, generation);
            break;
        }
        const bool blocked = result.waitReason == PlaybackWaitReason::PolicyBlocked;
        record(blocked ? PlaybackEventKind::PolicyBlocked : PlaybackEventKind::SegmentWaiting,
               generation);
        if (archive && blocked)
            co_return Result<void>{};
        auto waiting = waitForRetry();
        co_await std::move(waiting);
        if (!*alive || !isCurrent(generation))
            co_return Result<void>{};
        record(PlaybackEventKind::ProbeStarted, generation);
    }
    if (!isCurrent(generation))
        co_return Result<void>{};
    if (!archive)
        record(PlaybackEventKind::CommandStarted, generation,
               withInterruption(PlaybackInterruption::SwitchingTrack));

    m_endpoint = endpoint;
    auto engineOpening =
        m_engine.open(generation, target.intent, endpoint.uri, endpoint.viewOrigin);
    co_await std::move(engineOpening);
    if (!*alive || !isCurrent(generation))
        co_return Result<void>{};

    if (archive) {
        const auto position =
            endpoint.viewOrigin
                ? endpoint.viewOrigin->enginePositionForSessionTime(mapping, target.sessionTime)
                : std::optional<microseconds>(targetPosition);
        if (!position || *position < microseconds{0}) {
            if (m_selection == ArchiveIslandSelection::LatestAvailable) {
                record(PlaybackEventKind::EngineReady, generation);
                if (isCurrent(generation)) {
                    auto releasing = releaseRetiredHandles();
                    co_await std::move(releasing);
                }
                co_return Result<void>{};
            }
            record(PlaybackEventKind::SegmentWaiting, generation);
            co_return Result<void>{};
        }
        auto seeking = m_engine.seek(*position, generation);
        co_await std::move(seeking);
        if (!*alive || !isCurrent(generation))
            co_return Result<void>{};
    }

    record(PlaybackEventKind::EngineReady, generation);
    if (m_snapshot.desiredAction == PlaybackDesiredAction::Playing) {
        auto playing = m_engine.play(generation);
        co_await std::move(playing);
        if (!*alive)
            co_return Result<void>{};
    }
    if (isCurrent(generation)) {
        auto releasing = releaseRetiredHandles();
        co_await std::move(releasing);
    }
    co_return Result<void>{};
}

QCoro::Task<> PlaybackCoordinator::releaseRetiredHandles()
{
    const auto alive = m_alive;
    const auto retired = std::exchange(m_retiredHandles, {});
    const auto current = m_handleId;
    for (const auto &handleId : retired) {
        if (current && handleId == *current)
            continue;
        auto closing = m_gateway.close(handleId);
        co_await std::move(closing);
        if (!*alive)
            co_return;
    }
}

QCoro::Task<> PlaybackCoordinator::waitForRetry()
{
    cancelRetry();
    const auto signal = std::make_shared<Settled>();
    m_retrySignal = signal;
    m_retryTimer = m_timers->createTimer([signal] { signal->complete(true); });
    m_retryTimer->start(preflightRetryDelay);
    const auto alive = m_alive;
    co_await Settled::wait(signal);
    if (*alive && m_retrySignal == signal) {
        m_retrySignal.reset();
        m_retryTimer.reset();
    }
}

void PlaybackCoordinator::cancelRetry()
{
    if (m_retryTimer)
        m_retryTimer->stop();
    m_retryTimer.reset();
    if (const auto signal = std::exchange(m_retrySignal, {}))
        signal->complete(true);
}

QCoro::Task<Result<void>> PlaybackCoordinator::updateTrack(VideoTrack track)
{
    const auto alive = m_alive;
    if (!m_handleId || !m_track)
        co_return Result<void>{};
    if (track.trackId != m_track->trackId)
        co_return trackIdentityFailure();
    const auto seen = *m_track;
    auto updating = m_gateway.updateTrack(*m_handleId, track);
    const auto updated = co_await std::move(updating);
    if (!*alive)
        co_return Result<void>{};
    if (!updated.ok())
        co_return updated;
    if (m_disposed || !m_track || !(*m_track == seen))
        co_return Result<void>{};
    m_track = track;
    const auto generation = m_snapshot.commandGeneration;
    if (!(track.selectionKey() == m_snapshot.target.selectionKey))
        record(
            PlaybackEventKind::TargetChanged, generation,
            withTarget(m_snapshot.target.copyWith(std::nullopt, track.selectionKey(), std::nullopt),
                       track.lifecycle));
    record(PlaybackEventKind::TrackUpdated, generation, withLifecycle(track.lifecycle));
    publishLiveEdge(track);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PlaybackCoordinator::seekToSessionTime(SessionInstant time,
                                                                 PlaybackIntent intent)
{
    if (!m_track)
        co_return Result<void>{};
    if (m_disposed)
        co_return disposedFailure();
    const auto position = m_track->timelineMapping().positionForSessionTime(time);
    bool outside = intent != m_snapshot.target.intent;
    if (m_endpoint && m_endpoint->viewOrigin) {
        const auto &origin = *m_endpoint->viewOrigin;
        if (position < origin.mediaOffset || position > origin.mediaOffset + origin.viewDuration)
            outside = true;
    }
    const bool inPlace = !outside && m_snapshot.engine == PlaybackEngineState::Ready;
    const auto begun = beginCommand(
        outside ? PlaybackInterruption::SwitchingTrack : PlaybackInterruption::Buffering, !inPlace);
    if (!begun.ok())
        co_return begun.failure();
    const auto generation = *begun;
    record(PlaybackEventKind::TargetChanged, generation,
           withTarget(m_snapshot.target.copyWith(intent, std::nullopt, time), m_track->lifecycle));
    if (inPlace) {
        auto queued = enqueue("seek-failed", generation,
                              [this, generation, time] { return seekInPlace(generation, time); });
        co_await std::move(queued);
        co_return Result<void>{};
    }
    m_selection = ArchiveIslandSelection::ContainingTarget;
    auto queued = enqueue("intent-switch-failed", generation,
                          [this, generation] { return openActive(generation); });
    co_await std::move(queued);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PlaybackCoordinator::seekInPlace(std::int64_t generation,
                                                           SessionInstant time)
{
    const auto alive = m_alive;
    if (!m_track)
        co_return Result<void>{};
    const auto mapping = m_track->timelineMapping();
    const auto position = m_endpoint && m_endpoint->viewOrigin
                              ? m_endpoint->viewOrigin->enginePositionForSessionTime(mapping, time)
                              : std::optional<microseconds>(mapping.positionForSessionTime(time));
    if (!position || *position < microseconds{0}) {
        record(PlaybackEventKind::SegmentWaiting, generation);
        co_return Result<void>{};
    }
    auto seeking = m_engine.seek(*position, generation);
    co_await std::move(seeking);
    if (!*alive || !isCurrent(generation))
        co_return Result<void>{};
    if (m_snapshot.desiredAction == PlaybackDesiredAction::Playing) {
        auto playing = m_engine.play(generation);
        co_await std::move(playing);
        if (!*alive || !isCurrent(generation))
            co_return Result<void>{};
    }
    record(PlaybackEventKind::EngineReady, generation);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PlaybackCoordinator::enginePlay(std::int64_t generation)
{
    auto playing = m_engine.play(generation);
    co_await std::move(playing);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PlaybackCoordinator::enginePause(std::int64_t generation)
{
    auto pausing = m_engine.pause(generation);
    co_await std::move(pausing);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PlaybackCoordinator::play()
{
    if (m_disposed)
        co_return disposedFailure();
    if (m_snapshot.interruption == PlaybackInterruption::AppLifecycleSuspended) {
        record(PlaybackEventKind::UserPlay, m_snapshot.commandGeneration);
        co_return Result<void>{};
    }
    if (m_snapshot.engine == PlaybackEngineState::Idle && m_handleId && m_track) {
        const auto begun = beginCommand(PlaybackInterruption::Buffering);
        if (!begun.ok())
            co_return begun.failure();
        const auto generation = *begun;
        record(PlaybackEventKind::UserPlay, generation);
        auto queued = enqueue("play-retry-failed", generation,
                              [this, generation] { return openActive(generation); });
        co_await std::move(queued);
        co_return Result<void>{};
    }
    const auto generation = m_snapshot.commandGeneration;
    record(PlaybackEventKind::UserPlay, generation);
    if (m_snapshot.engine == PlaybackEngineState::Ready) {
        auto queued = enqueue("play-failed", generation,
                              [this, generation] { return enginePlay(generation); });
        co_await std::move(queued);
    }
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PlaybackCoordinator::pause()
{
    if (m_disposed)
        co_return disposedFailure();
    const auto generation = m_snapshot.commandGeneration;
    record(PlaybackEventKind::UserPause, generation);
    if (m_snapshot.engine == PlaybackEngineState::Ready) {
        auto queued = enqueue("pause-failed", generation,
                              [this, generation] { return enginePause(generation); });
        co_await std::move(queued);
    }
    co_return Result<void>{};
}

Result<void> PlaybackCoordinator::appInactive()
{
    const auto begun = beginCommand(PlaybackInterruption::AppLifecycleSuspended, false);
    if (!begun.ok())
        return begun.failure();
    record(PlaybackEventKind::AppInactive, *begun);
    return {};
}

Result<void> PlaybackCoordinator::appHidden()
{
    const auto begun = beginCommand(PlaybackInterruption::AppLifecycleSuspended, false);
    if (!begun.ok())
        return begun.failure();
    const auto generation = *begun;
    record(PlaybackEventKind::AppHidden, generation);
    m_pending.start(enqueue("lifecycle-pause-failed", generation,
                            [this, generation] { return enginePause(generation); }));
    return {};
}

Result<void> PlaybackCoordinator::appResumed()
{
    const auto begun = beginCommand(PlaybackInterruption::None, false);
    if (!begun.ok())
        return begun.failure();
    const auto generation = *begun;
    record(PlaybackEventKind::AppResumed, generation);
    const bool playing = m_snapshot.desiredAction == PlaybackDesiredAction::Playing;
    const bool ready = m_snapshot.engine == PlaybackEngineState::Ready;
    if (playing && ready)
        m_pending.start(enqueue("lifecycle-play-failed", generation,
                                [this, generation] { return enginePlay(generation); }));
    else if (playing && m_handleId && m_track)
        m_pending.start(enqueue("lifecycle-reopen-failed", generation,
                                [this, generation] { return openActive(generation); }));
    else if (!playing && ready)
        m_pending.start(enqueue("lifecycle-pause-reconcile-failed", generation,
                                [this, generation] { return enginePause(generation); }));
    return {};
}

QCoro::Task<Result<void>> PlaybackCoordinator::reportRendererCompleted(
    microseconds trackDuration, std::optional<SessionInstant> sessionEnd, microseconds position)
{
    if (!m_track)
        co_return Result<void>{};
    if (m_track->lifecycle == TrackLifecycle::Finalized) {
        const auto begun = beginCommand(PlaybackInterruption::None, false);
        if (!begun.ok())
            co_return begun.failure();
        const auto generation = *begun;
        record(PlaybackEventKind::UserPause, generation);
        auto queued = enqueue("completion-pause-failed", generation,
                              [this, generation] { return enginePause(generation); });
        co_await std::move(queued);
        co_return Result<void>{};
    }
    const auto &target = m_snapshot.target;
    if (target.intent == PlaybackIntent::LiveEdge ||
        (sessionEnd && *sessionEnd - target.sessionTime < std::chrono::seconds{5})) {
        auto seeking =
            seekToSessionTime(sessionEnd.value_or(target.sessionTime), PlaybackIntent::LiveEdge);
        co_return co_await std::move(seeking);
    }
    if (position < trackDuration) {
        auto recovering = recoverEngine();
        co_return co_await std::move(recovering);
    }
    const auto begun = beginCommand(PlaybackInterruption::WaitingForSegment, false);
    if (!begun.ok())
        co_return begun.failure();
    const auto generation = *begun;
    record(PlaybackEventKind::UserPause, generation);
    record(PlaybackEventKind::SegmentWaiting, generation);
    auto queued = enqueue("archive-end-pause-failed", generation,
                          [this, generation] { return enginePause(generation); });
    co_await std::move(queued);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PlaybackCoordinator::recoverEngine()
{
    if (!m_handleId || !m_track)
        co_return Result<void>{};
    const auto begun = beginCommand(PlaybackInterruption::RecoveringEngine);
    if (!begun.ok())
        co_return begun.failure();
    const auto generation = *begun;
    auto queued = enqueue("engine-recovery-failed", generation,
                          [this, generation] { return openActive(generation); });
    co_await std::move(queued);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PlaybackCoordinator::enterCabinArchiveTail(SessionInstant time)
{
    const auto alive = m_alive;
    auto seeking = seekToSessionTime(time, PlaybackIntent::Review);
    const auto sought = co_await std::move(seeking);
    if (!sought.ok())
        co_return sought;
    if (!*alive || m_disposed || m_snapshot.target.sessionTime != time)
        co_return Result<void>{};
    PlaybackEvent event;
    event.sessionTime = time;
    record(PlaybackEventKind::CabinArchiveReady, m_snapshot.commandGeneration, event);
    co_return Result<void>{};
}

QCoro::Task<> PlaybackCoordinator::dispose()
{
    if (m_disposed)
        co_return;
    const auto alive = m_alive;
    const auto generation = m_snapshot.commandGeneration + 1;
    cancelRetry();
    m_gateway.supersede(generation);
    m_engine.supersede(generation);
    m_disposed = true;
    m_snapshot.commandGeneration = generation;

    std::vector<QCoro::Task<>> closes;
    auto handles = std::exchange(m_retiredHandles, {});
    if (m_handleId)
        handles.insert(*m_handleId);
    for (const auto &handleId : handles)
        closes.push_back(m_gateway.close(handleId));

    const auto tail = m_queueTail;
    co_await Settled::wait(tail);
    if (!*alive)
        co_return;
    try {
        auto closing = m_engine.close(generation);
        co_await std::move(closing);
    } catch (...) {
        // The coordinator is gone for its owner already: a renderer that fails to close has
        // nobody left to tell.
    }
    for (auto &close : closes) {
        try {
            co_await std::move(close);
        } catch (...) {
            // As above: a handle that fails to close is released with the account at the latest.
        }
    }
    if (*alive)
        m_snapshots.close();
}

} // namespace zavro
