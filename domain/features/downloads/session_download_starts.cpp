/*
 * Starts, stops and retries session downloads as coroutines that share maps and sets keyed by
 * session id. An automatic start reads the session's videos through `SessionMediaSync` and hands
 * them to `startDownload`, which marks the session, registers a state, fills it with playlists and
 * wakes the worker pool. A `co_await` can let in a stop or the end of the engine, so code that
 * goes on with members afterwards first checks its own copy of `alive`, then a stop generation,
 * the `retired` flag or the registry.
 */
#include "domain/features/downloads/session_download_starts.h"

#include "core/async/timer_source.h"
#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/downloads/playlist_resolver.h"
#include "domain/features/downloads/segment_worker_pool.h"
#include "domain/features/downloads/session_media_sync.h"

namespace zavro {

SessionDownloadStarts::SessionDownloadStarts(
    const SessionDownloadDependencies &deps, ActiveDownloads &downloads,
    SessionMediaSync &mediaSync, PlaylistResolver &playlists, DownloadProgressPublisher &progress,
    SegmentWorkerPool &workers, TaskSet &tasks, std::shared_ptr<bool> alive)
    : m_deps(deps), m_downloads(downloads), m_mediaSync(mediaSync), m_playlists(playlists),
      m_progress(progress), m_workers(workers), m_tasks(tasks), m_alive(std::move(alive))
{}

void SessionDownloadStarts::observe(const std::string &sessionId, const std::string &entityId)
{
    m_observedSessions[sessionId] = entityId;
}

std::optional<std::string> SessionDownloadStarts::entityOf(const std::string &sessionId) const
{
    const auto observed = m_observedSessions.find(sessionId);
    if (observed == m_observedSessions.end())
        return std::nullopt;
    return observed->second;
}

// The stop generations are left alone, so a start suspended across this call can still tell that a
// stop came.
void SessionDownloadStarts::clear()
{
    m_observedSessions.clear();
    m_autoStartsInFlight.clear();
}

void SessionDownloadStarts::clearRetries()
{
    m_autoStartRetryTimers.clear();
    m_autoStartRetryCounts.clear();
}

// Success means that a download runs, or that a stop or a newer start took over. When no playlist
// resolves, the mark stays and a retry is scheduled, so a failure need not be the last attempt.
QCoro::Task<Result<void>> SessionDownloadStarts::startDownload(std::string sessionId,
                                                               std::vector<Media> media,
                                                               DownloadOrigin origin)
{
    auto alive = m_alive;
    if (m_downloads.contains(sessionId)) {
        auto cancelling = cancel(sessionId);
        co_await std::move(cancelling);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
    }
    // Read after the cancel above, which raises the generation itself. Say it was 2: the cancel
    // makes it 3, 3 is kept here, and a further stop during the marking makes it 4 and ends this
    // start. Read before the cancel, a restart would stop itself.
    const int generation = stopGeneration(sessionId);
    auto marking = m_deps.statusService->markSessionForDownload(sessionId, origin);
    const auto marked = co_await std::move(marking);
    if (!*alive)
        co_return Failure::cancelled("The download engine is gone");
    if (!marked)
        co_return marked.failure();
    // The stop may have removed the mark before the marking above wrote it, so it is taken off
    // again here. The caller gets success, not a cancelled failure.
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
    const auto hls = m_mediaSync.downloadableMedia(media);
    m_log.info("hlsMedia.length=" + std::to_string(hls.size()));
    if (hls.empty()) {
        m_log.warning("No HLS media found for session " + sessionId);
        co_return Failure::notFound("No HLS media found");
    }

    // Another start of the session can have registered its state during the marking, so that one
    // is retired first. Nothing is awaited between the generation check and `add`, so no stop can
    // slip in there unnoticed.
    if (const auto old = m_downloads.remove(sessionId))
        old->retire("download restarted");
    auto state = std::make_shared<ActiveDownloadState>();
    state->sessionId = sessionId;
    m_downloads.add(state);

    bool anyReachable = false;
    for (const auto &m : hls) {
        auto adding = m_playlists.addMedia(state, m);
        const bool reachable = co_await std::move(adding);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        anyReachable = anyReachable || reachable;
        if (state->retired)
            break;
    }
    // `stopSessionDownload` and a newer start take the state out of the registry before they
    // retire it. Removing by session id here could hit the newer start's state.
    if (state->retired)
        co_return Result<void>{};
    if (state->segmentsByMedia.empty()) {
        m_downloads.remove(sessionId);
        // A playlist refused for its size does not come by itself: the session shows as failed,
        // not as waiting for its sources.
        const auto &refused = state->refusedPlaylistByMedia;
        m_progress.emitIdleProgress(sessionId,
                                    refused.empty() ? DownloadStatus::Idle : DownloadStatus::Failed,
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
    m_progress.emitProgress(*state);
    m_workers.pumpGlobalWorkers();
    co_return Result<void>{};
}

// Shared by the start and the media sync. With three videos and one unresolved, the download goes
// on with two while a retry is scheduled. Once none is left the count is cleared too, so a later
// shortage begins again at the first wait.
void SessionDownloadStarts::afterMediaResolved(ActiveDownloadState &state)
{
    if (state.unresolvedMedia.empty())
        clearAutoStartRetry(state.sessionId);
    else
        scheduleAutoStartRetry(state.sessionId);
}

QCoro::Task<Result<void>> SessionDownloadStarts::cancel(std::string sessionId)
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

QCoro::Task<void> SessionDownloadStarts::stopSessionDownload(std::string sessionId)
{
    auto alive = m_alive;
    // Raised even when no state is registered, because a start that is still marking the session
    // or reading its videos has none yet and can notice the stop only by this number.
    ++m_stopGenerations[sessionId];
    clearAutoStartRetry(sessionId);
    if (const auto state = m_downloads.remove(sessionId)) {
        state->retire("download stopped");
        auto idle = m_progress.emitIdleFromState(state);
        co_await std::move(idle);
        if (!*alive)
            co_return;
    }
    auto flushing = m_progress.flushStateWrites(sessionId);
    co_await std::move(flushing);
}

int SessionDownloadStarts::stopGeneration(const std::string &sessionId) const
{
    const auto it = m_stopGenerations.find(sessionId);
    return it == m_stopGenerations.end() ? 0 : it->second;
}

QCoro::Task<void> SessionDownloadStarts::tryAutoStartDownload(std::string entityId,
                                                              std::string sessionId,
                                                              std::string reason,
                                                              DownloadOrigin origin)
{
    auto alive = m_alive;
    if (m_downloads.contains(sessionId)) {
        auto syncing = m_mediaSync.syncSessionMedia(entityId, sessionId, reason);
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
        // A copy of the token, because the coroutine frame can outlive the engine, and `set` would
        // then refer to a destroyed member.
        std::shared_ptr<bool> alive;
        std::set<std::string> &set;
        std::string sessionId;
        ~InFlight()
        {
            if (*alive)
                set.erase(sessionId);
        }
    } inFlight{alive, m_autoStartsInFlight, sessionId};

    auto reading = m_mediaSync.sessionMedia(entityId, sessionId, "Auto-start (" + reason + ")");
    auto media = co_await std::move(reading);
    if (!*alive || !media)
        co_return;
    if (media->empty()) {
        m_log.info("Skipping auto-start: no media available yet");
        co_return;
    }
    // `startDownload` takes its own number later. For a session without a running download no wait
    // lies between this test and that reading, so a stop is seen by one or the other.
    if (stopGeneration(sessionId) != generation) {
        m_log.info("Skipping auto-start of " + sessionId + ": stopped meanwhile");
        co_return;
    }
    // The session can have been started by another call while its videos were read; starting it
    // again would cancel that download.
    if (m_downloads.contains(sessionId)) {
        auto syncing = m_mediaSync.syncSessionMedia(entityId, sessionId, reason);
        co_await std::move(syncing);
        co_return;
    }
    auto starting = startDownload(sessionId, std::move(*media), origin);
    co_await std::move(starting);
}

// The count picks the wait and outlives the timer. With two delays configured, the first call uses
// entry 0 and leaves 1, the second uses entry 1 and leaves 2, and the third finds 2 >= 2 and
// schedules nothing until the count is cleared.
void SessionDownloadStarts::scheduleAutoStartRetry(const std::string &sessionId)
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
    // Replaces a timer still waiting for the session, so at most one retry is pending for it.
    m_autoStartRetryTimers[sessionId] = std::move(timer);
}

void SessionDownloadStarts::clearAutoStartRetry(const std::string &sessionId)
{
    m_autoStartRetryTimers.erase(sessionId);
    m_autoStartRetryCounts.erase(sessionId);
}

QCoro::Task<void> SessionDownloadStarts::stopAll()
{
    auto alive = m_alive;
    // An automatic start under way checks its stop generation before it starts: bumping it
    // stops every attempt in flight, and the retry timers go with their counts.
    std::set<std::string> pending(m_autoStartsInFlight.begin(), m_autoStartsInFlight.end());
    for (const auto &[id, timer] : m_autoStartRetryTimers)
        pending.insert(id);
    for (const auto &id : pending)
        ++m_stopGenerations[id];
    m_autoStartRetryTimers.clear();
    m_autoStartRetryCounts.clear();
    // A copy, because the stops below remove sessions from the registry while the loop runs.
    const auto running = m_downloads.order();
    for (const auto &id : running) {
        auto stopping = stopSessionDownload(id);
        co_await std::move(stopping);
        if (!*alive)
            co_return;
    }
    m_log.info("Stopped every download (" + std::to_string(running.size()) + " running)");
}

} // namespace zavro
