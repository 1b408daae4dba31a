#include "domain/features/downloads/session_download_engine.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/format/utf8.h"
#include "core/path/safe_path.h"
#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/entities/watch_entity_scene_containers_use_case.h"
#include "domain/features/online/online_state_repository.h"

namespace zavro {

bool SegmentQueue::add(DownloadQueueItem item)
{
    if (!m_keys.insert(item.key()).second)
        return false;
    m_items.push_back(std::move(item));
    return true;
}

void SegmentQueue::insertAll(const std::vector<DownloadQueueItem> &items)
{
    std::vector<DownloadQueueItem> fresh;
    for (const auto &item : items)
        if (m_keys.insert(item.key()).second)
            fresh.push_back(item);
    m_items.insert(m_items.begin(), fresh.begin(), fresh.end());
}

DownloadQueueItem SegmentQueue::removeAt(std::size_t index)
{
    auto item = std::move(m_items.at(index));
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
    m_keys.erase(item.key());
    return item;
}

void SegmentQueue::clear()
{
    m_items.clear();
    m_keys.clear();
}

ActiveDownloadState::ActiveDownloadState() = default;
ActiveDownloadState::~ActiveDownloadState() = default;
ActiveDownloadState::ActiveDownloadState(ActiveDownloadState &&) noexcept = default;
ActiveDownloadState &ActiveDownloadState::operator=(ActiveDownloadState &&) noexcept = default;

bool SessionDownloadEngine::isHlsMedia(const Media &media)
{
    if (!media.format)
        return false;
    const auto type = normalizeDownloadFormatType(media.format->type);
    return type == "hlshevc" || type == "hlsh264";
}

bool isDownloadableMediaId(const std::string &mediaId)
{
    // The id names the media's folder and goes into URLs: one plain path segment, and never the
    // media server's own cache tree.
    return SafePath::isSafeSegment(mediaId) && isValidUtf8(mediaId) &&
           normalizeDownloadFormatType(mediaId) != "v2";
}

SessionDownloadEngine::SessionDownloadEngine(Dependencies dependencies)
    : m_deps(std::move(dependencies)), m_backpressure(m_deps.clock)
{
    m_outageBackoffs.emplace(MediaSource::Recorder, SourceOutageBackoff(m_deps.clock));
    m_outageBackoffs.emplace(MediaSource::Server, SourceOutageBackoff(m_deps.clock));
    if (!m_deps.timers)
        m_deps.timers = qtTimerSource();
    std::vector<std::string> origins;
    for (const auto &configured : m_deps.cloudOrigins)
        if (auto origin = originOf(configured))
            origins.push_back(std::move(*origin));
    m_deps.cloudOrigins = std::move(origins);
    if (m_deps.onlineState) {
        // The stream hands its current state to a new listener at once: that first value only
        // sets the flags, and is then applied in full like every later one.
        bool first = true;
        m_onlineSubscription =
            m_deps.onlineState->watch().listen([this, first](const OnlineState &state) mutable {
                if (first) {
                    first = false;
                    applyOnlineState(state, true);
                }
                applyOnlineState(state, false);
            });
    }
    if (m_deps.watchBoxRecordings)
        m_boxRecordingsSubscription = m_deps.watchBoxRecordings->call().listen(
            [this](const Result<std::vector<BoxRecording>> &recordings) {
                onBoxRecordings(recordings);
            });
}

SessionDownloadEngine::~SessionDownloadEngine()
{
    dispose();
    *m_alive = false;
    m_firstValueWaits.stop();
    m_tasks.close();
}

void SessionDownloadEngine::dispose()
{
    m_onlineSubscription.cancel();
    m_boxRecordingsSubscription.cancel();
    m_entitySubscriptions.clear();
    m_observedSessions.clear();
    m_autoStartsInFlight.clear();
    m_mediaSyncJobs.clear();
    m_reconcileJobs.clear();
    m_mediaSyncRequested.clear();
    m_lastVideoIntervals.clear();
    m_stateWrites.clear();
    m_lastPersistedAt.clear();
    m_lastPersistedSignature.clear();
    m_autoStartRetryTimers.clear();
    m_autoStartRetryCounts.clear();
    // The pool's own wake-ups: nothing is left for them to resume.
    m_throttleTimer.reset();
    m_outageResumeTimer.reset();
    m_outageResumeAt.reset();
    for (auto &[id, state] : m_states)
        retire(*state, "download engine disposed");
    m_states.clear();
    m_order.clear();
    for (auto &[id, subject] : m_progressSubjects)
        subject->close();
    m_progressSubjects.clear();
}

void SessionDownloadEngine::retire(ActiveDownloadState &state, const std::string &reason)
{
    state.retired = true;
    state.queue.clear();
    // Cancelling may settle requests that remove themselves from the set: cancel a copy.
    const auto cancellations = state.activeCancellations;
    for (const auto &cancellation : cancellations)
        cancellation->cancel(reason);
    state.retryTimers.clear();
    state.pendingRetries = 0;
    state.liveRefreshTimers.clear();
    state.emitTimer.reset();
    state.statusHoldTimer.reset();
}

Stream<SessionDownloadEngine::ProgressResult>
SessionDownloadEngine::watchProgress(const std::string &sessionId)
{
    return progressSubject(sessionId).stream();
}

int SessionDownloadEngine::stopGeneration(const std::string &sessionId) const
{
    const auto it = m_stopGenerations.find(sessionId);
    return it == m_stopGenerations.end() ? 0 : it->second;
}

bool SessionDownloadEngine::isCurrentDownload(const StatePtr &state) const
{
    if (state->retired)
        return false;
    const auto it = m_states.find(state->sessionId);
    return it != m_states.end() && it->second == state;
}

std::vector<Media> SessionDownloadEngine::downloadableMedia(const std::vector<Media> &media) const
{
    std::vector<Media> kept;
    for (const auto &m : media) {
        if (!isHlsMedia(m))
            continue;
        if (!isDownloadableMediaId(m.uuid)) {
            m_log.warning("Leaving out a video whose id cannot name a download folder");
            continue;
        }
        kept.push_back(m);
    }
    return kept;
}

QCoro::Task<Result<void>> SessionDownloadEngine::startSessionDownload(std::string sessionId,
                                                                      std::vector<Media> media,
                                                                      DownloadOrigin origin)
{
    if (origin == DownloadOrigin::Manual)
        forgetPlaylistRefusals();
    auto starting = startDownload(std::move(sessionId), std::move(media), origin);
    co_return co_await std::move(starting);
}

QCoro::Task<Result<void>> SessionDownloadEngine::startDownload(std::string sessionId,
                                                               std::vector<Media> media,
                                                               DownloadOrigin origin)
{
    auto alive = m_alive;
    if (m_states.count(sessionId)) {
        auto cancelling = cancelSessionDownload(sessionId);
        co_await std::move(cancelling);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
    }
    const int generation = stopGeneration(sessionId);
    auto marking = m_deps.statusService->markSessionForDownload(sessionId, origin);
    const auto marked = co_await std::move(marking);
    if (!*alive)
        co_return Failure::cancelled("The download engine is gone");
    if (!marked)
        co_return marked.failure();
    if (stopGeneration(sessionId) != generation) {
        m_log.info("Download of " + sessionId + " stopped before it started");
        auto unmarking = m_deps.statusService->unmarkSessionForDownload(sessionId);
        co_await std::move(unmarking);
        co_return Result<void>{};
    }
    std::string types;
    for (const auto &m : media)
        types += (types.empty() ? "" : ",") + (m.format ? m.format->type : std::string{"null"});
    m_log.info("startSessionDownload: sessionId=" + sessionId +
               ", media.length=" + std::to_string(media.size()) + ", types=" + types);
    const auto hls = downloadableMedia(media);
    m_log.info("hlsMedia.length=" + std::to_string(hls.size()));
    if (hls.empty()) {
        m_log.warning("No HLS media found for session " + sessionId);
        co_return Failure::notFound("No HLS media found");
    }

    if (const auto old = m_states.find(sessionId); old != m_states.end()) {
        retire(*old->second, "download restarted");
        m_states.erase(old);
        std::erase(m_order, sessionId);
    }
    auto state = std::make_shared<ActiveDownloadState>();
    state->sessionId = sessionId;
    m_states.emplace(sessionId, state);
    m_order.push_back(sessionId);

    bool anyReachable = false;
    for (const auto &m : hls) {
        auto adding = addMedia(state, m);
        const bool reachable = co_await std::move(adding);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        anyReachable = anyReachable || reachable;
        if (state->retired)
            break;
    }
    if (state->retired)
        co_return Result<void>{};
    if (state->segmentsByMedia.empty()) {
        m_states.erase(sessionId);
        std::erase(m_order, sessionId);
        // A playlist refused for its size does not come by itself: the session shows as failed,
        // not as waiting for its sources.
        const auto &refused = state->refusedPlaylistByMedia;
        emitIdleProgress(sessionId, refused.empty() ? DownloadStatus::Idle : DownloadStatus::Failed,
                         !anyReachable);
        scheduleAutoStartRetry(sessionId);
        m_log.warning("startSessionDownload: no playlist resolved for " + sessionId +
                      " (anySourceReachable=" + (anyReachable ? "true" : "false") +
                      ") — will retry with backoff");
        if (!refused.empty()) {
            Failure refusal = refused.begin()->second;
            co_return refusal;
        }
        if (anyReachable)
            co_return Failure::downloadSourceNotReady();
        co_return Failure::noDownloadSource();
    }
    afterMediaResolved(*state);
    emitProgress(*state);
    pumpGlobalWorkers();
    co_return Result<void>{};
}

QCoro::Task<bool> SessionDownloadEngine::addMedia(StatePtr state, Media media)
{
    if (const auto resolved = state->remoteUrlsByMedia.find(media.uuid);
        state->segmentsByMedia.count(media.uuid))
        co_return resolved != state->remoteUrlsByMedia.end() &&
            isAnySourceAvailable(resolved->second);
    auto job = state->mediaResolutions[media.uuid];
    if (!job) {
        job = std::make_shared<Job>();
        state->mediaResolutions[media.uuid] = job;
        m_tasks.start(runResolution(m_alive, state, media, job));
    }
    auto waiting = Job::wait(job);
    const bool reachable = co_await std::move(waiting);
    co_return reachable;
}

QCoro::Task<void> SessionDownloadEngine::runResolution(std::shared_ptr<bool> alive, StatePtr state,
                                                       Media media, std::shared_ptr<Job> job)
{
    const auto mediaId = media.uuid;
    try {
        auto resolving = resolveAndQueueMedia(state, std::move(media));
        const bool reachable = co_await std::move(resolving);
        job->complete(reachable);
    } catch (...) {
        job->fail(std::current_exception());
    }
    if (!*alive)
        co_return;
    if (const auto it = state->mediaResolutions.find(mediaId);
        it != state->mediaResolutions.end() && it->second == job)
        state->mediaResolutions.erase(it);
}

void SessionDownloadEngine::afterMediaResolved(ActiveDownloadState &state)
{
    if (state.unresolvedMedia.empty())
        clearAutoStartRetry(state.sessionId);
    else
        scheduleAutoStartRetry(state.sessionId);
}

void SessionDownloadEngine::emitIdleProgress(const std::string &sessionId,
                                             DownloadStatus emptyStatus, bool sourceUnavailable)
{
    const auto subject = m_progressSubjects.find(sessionId);
    if (subject == m_progressSubjects.end())
        return;
    const auto &latest = subject->second->valueOrNull();
    if (latest && latest->ok() && (*latest)->bytesDownloaded() > 0) {
        auto paused = **latest;
        paused.status = DownloadStatus::Paused;
        paused.sourceUnavailable = sourceUnavailable;
        subject->second->add(paused);
        return;
    }
    SessionDownloadProgress empty;
    empty.sessionId = sessionId;
    empty.status = emptyStatus;
    empty.sourceUnavailable = sourceUnavailable;
    subject->second->add(empty);
}

QCoro::Task<Result<void>> SessionDownloadEngine::cancelSessionDownload(std::string sessionId)
{
    auto alive = m_alive;
    auto stopping = stopSessionDownload(sessionId);
    co_await std::move(stopping);
    if (!*alive)
        co_return Result<void>{};
    auto unmarking = m_deps.statusService->unmarkSessionForDownload(sessionId);
    co_await std::move(unmarking);
    co_return Result<void>{};
}

QCoro::Task<void> SessionDownloadEngine::stopSessionDownload(std::string sessionId)
{
    auto alive = m_alive;
    ++m_stopGenerations[sessionId];
    clearAutoStartRetry(sessionId);
    if (const auto it = m_states.find(sessionId); it != m_states.end()) {
        auto state = it->second;
        m_states.erase(it);
        std::erase(m_order, sessionId);
        retire(*state, "download stopped");
        auto idle = emitIdleFromState(state);
        co_await std::move(idle);
        if (!*alive)
            co_return;
    }
    auto flushing = flushStateWrites(sessionId);
    co_await std::move(flushing);
}

QCoro::Task<Result<void>> SessionDownloadEngine::markForDownload(std::string sessionId,
                                                                 DownloadOrigin origin)
{
    auto alive = m_alive;
    if (origin == DownloadOrigin::Manual)
        forgetPlaylistRefusals();
    auto marking = m_deps.statusService->markSessionForDownload(sessionId, origin);
    auto marked = co_await std::move(marking);
    if (!*alive || !marked)
        co_return marked;
    if (const auto observed = m_observedSessions.find(sessionId);
        observed != m_observedSessions.end())
        m_tasks.start(tryAutoStartDownload(observed->second, sessionId, "mark", origin));
    co_return marked;
}

QCoro::Task<Result<void>> SessionDownloadEngine::unmarkForDownload(std::string sessionId)
{
    auto unmarking = m_deps.statusService->unmarkSessionForDownload(std::move(sessionId));
    auto result = co_await std::move(unmarking);
    co_return result;
}

QCoro::Task<Result<bool>> SessionDownloadEngine::isSessionMarkedForDownload(std::string sessionId)
{
    auto asking = m_deps.statusService->isSessionMarkedForDownload(std::move(sessionId));
    auto result = co_await std::move(asking);
    co_return result;
}

QCoro::Task<Result<std::optional<bool>>>
SessionDownloadEngine::getSessionDownloadDecision(std::string sessionId)
{
    auto asking = m_deps.statusService->getSessionDownloadDecision(std::move(sessionId));
    auto result = co_await std::move(asking);
    co_return result;
}

QCoro::Task<void> SessionDownloadEngine::tryAutoStartDownload(std::string entityId,
                                                              std::string sessionId,
                                                              std::string reason,
                                                              DownloadOrigin origin)
{
    auto alive = m_alive;
    if (m_states.count(sessionId)) {
        auto syncing = syncSessionMedia(entityId, sessionId, reason);
        co_await std::move(syncing);
        co_return;
    }
    if (m_autoStartsInFlight.count(sessionId))
        co_return;
    const int generation = stopGeneration(sessionId);
    m_autoStartsInFlight.insert(sessionId);
    // Leaves the in-flight set however the attempt ends, so a later trigger can try again.
    struct InFlight
    {
        std::shared_ptr<bool> alive;
        std::set<std::string> &set;
        std::string sessionId;
        ~InFlight()
        {
            if (*alive)
                set.erase(sessionId);
        }
    } inFlight{alive, m_autoStartsInFlight, sessionId};

    auto reading = sessionMedia(entityId, sessionId, "Auto-start (" + reason + ")");
    auto media = co_await std::move(reading);
    if (!*alive || !media)
        co_return;
    if (media->empty()) {
        m_log.info("Skipping auto-start: no media available yet");
        co_return;
    }
    if (stopGeneration(sessionId) != generation) {
        m_log.info("Skipping auto-start of " + sessionId + ": stopped meanwhile");
        co_return;
    }
    if (m_states.count(sessionId)) {
        auto syncing = syncSessionMedia(entityId, sessionId, reason);
        co_await std::move(syncing);
        co_return;
    }
    auto starting = startDownload(sessionId, std::move(*media), origin);
    co_await std::move(starting);
}

void SessionDownloadEngine::scheduleAutoStartRetry(const std::string &sessionId)
{
    const int done =
        m_autoStartRetryCounts.count(sessionId) ? m_autoStartRetryCounts[sessionId] : 0;
    const auto &delays = m_deps.timing.autoStartRetryDelays;
    if (done >= int(delays.size())) {
        m_log.info("AutoStart retries exhausted for " + sessionId +
                   "; waiting for a source state change");
        return;
    }
    m_autoStartRetryCounts[sessionId] = done + 1;
    auto timer = m_deps.timers->createTimer([this, alive = m_alive, sessionId, done] {
        if (!*alive)
            return;
        // The timer is destroyed here, inside its own callback, which it allows.
        m_autoStartRetryTimers.erase(sessionId);
        const auto observed = m_observedSessions.find(sessionId);
        if (observed == m_observedSessions.end())
            return;
        m_tasks.start(
            tryAutoStartDownload(observed->second, sessionId, "retry-" + std::to_string(done + 1)));
    });
    timer->start(delays[std::size_t(done)]);
    m_autoStartRetryTimers[sessionId] = std::move(timer);
}

void SessionDownloadEngine::clearAutoStartRetry(const std::string &sessionId)
{
    m_autoStartRetryTimers.erase(sessionId);
    m_autoStartRetryCounts.erase(sessionId);
}

QCoro::Task<void> SessionDownloadEngine::observeSession(std::string entityId, std::string sessionId)
{
    auto alive = m_alive;
    m_observedSessions[sessionId] = entityId;
    activateEntity(entityId);
    clearAutoStartRetry(sessionId);
    auto reconciling = reconcileSessionFromDisk(entityId, sessionId, "session-open");
    co_await std::move(reconciling);
    if (!*alive)
        co_return;
    auto asking = isSessionMarkedForDownload(sessionId);
    const auto marked = co_await std::move(asking);
    if (!*alive)
        co_return;
    if (marked && *marked)
        m_tasks.start(tryAutoStartDownload(entityId, sessionId, "session-open"));
}

void SessionDownloadEngine::activateEntity(const std::string &entityId)
{
    if (m_entitySubscriptions.count(entityId) || !m_deps.watchEntitySceneContainers)
        return;
    m_entitySubscriptions[entityId] = m_deps.watchEntitySceneContainers->call(entityId).listen(
        [this, entityId](const Result<std::vector<EntitySceneContainer>> &containers) {
            if (containers)
                m_tasks.start(onSessionsChanged(entityId, *containers));
        });
    m_log.info("Activated entity " + entityId);
}

QCoro::Task<void>
SessionDownloadEngine::onSessionsChanged(std::string entityId,
                                         std::vector<EntitySceneContainer> containers)
{
    auto alive = m_alive;
    for (const auto &container : containers) {
        const auto sessionId = container.uuid;
        m_observedSessions[sessionId] = entityId;
        auto asking = m_deps.statusService->isSessionMarkedForDownload(sessionId);
        const auto marked = co_await std::move(asking);
        if (!*alive)
            co_return;
        if (!marked || !*marked) {
            auto reconciling =
                reconcileSessionFromDisk(entityId, sessionId, "entity-session-stream");
            co_await std::move(reconciling);
            if (!*alive)
                co_return;
            continue;
        }
        if (const auto running = m_states.find(sessionId);
            running != m_states.end() &&
            !sessionMediaMayHaveChanged(sessionId, container.videoIntervals, *running->second))
            continue;
        auto starting = tryAutoStartDownload(entityId, sessionId, "sessions-changed");
        co_await std::move(starting);
        if (!*alive)
            co_return;
    }
}

void SessionDownloadEngine::reprioritize(const std::string &mediaId,
                                         std::chrono::microseconds position)
{
    for (const auto &id : m_order) {
        auto &state = *m_states.at(id);
        const auto segments = state.segmentsByMedia.find(mediaId);
        if (segments == state.segmentsByMedia.end())
            continue;
        std::int64_t index = 0;
        std::chrono::microseconds end{0};
        for (const auto &segment : segments->second) {
            end += segment.duration;
            if (end > position)
                break;
            ++index;
        }
        state.focusMediaUuid = mediaId;
        state.focusIndex = index;
        return;
    }
}

} // namespace zavro
