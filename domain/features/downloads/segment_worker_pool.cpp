/*
 * Shares a limited number of download workers among the sessions, each worker taking one segment
 * from its session's queue, fetching it through the source fallback and recording what came of it.
 * A pump starts workers while slots are free, and every finished worker gives its slot back and
 * pumps again, as does a retry timer that puts its segment back in the queue. Two counts must stay
 * in step with this: the pool's own count of slots and the session's count of segments in flight.
 * After each suspension the shared `alive` token is checked before the pool's members are touched.
 */
#include "domain/features/downloads/segment_worker_pool.h"

#include "core/async/timer_source.h"
#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/download_source_reachability.h"
#include "domain/features/downloads/playlist_resolver.h"
#include "domain/features/downloads/source_fallback.h"
#include "domain/features/downloads/source_outages.h"

namespace zavro {

// The collaborators are kept as references and must outlive the pool; only the `alive` token is
// shared, so that a coroutine or timer can still read it when the pool is gone.
SegmentWorkerPool::SegmentWorkerPool(const SessionDownloadDependencies &deps,
                                     const ActiveDownloads &downloads,
                                     const DownloadSourceReachability &sources,
                                     SourceOutages &outages, SourceFallback &fallback,
                                     PlaylistResolver &playlists,
                                     DownloadProgressPublisher &progress, TaskSet &tasks,
                                     std::shared_ptr<bool> alive)
    : m_deps(deps), m_downloads(downloads), m_sources(sources), m_outages(outages),
      m_fallback(fallback), m_playlists(playlists), m_progress(progress), m_tasks(tasks),
      m_alive(std::move(alive))
{}

// Finds the lowest segment index in the whole queue and, beside it, the lowest one of the focused
// media inside the focus window, then decides which of the two goes next. None for an empty queue;
// nothing is removed or counted here, so a caller may peek and take later.
std::optional<SegmentPick> SegmentWorkerPool::nextPendingPick(const ActiveDownloadState &state,
                                                              const SessionDownloadTiming &timing)
{
    const auto &queue = state.queue;
    if (queue.isEmpty())
        return std::nullopt;
    // One pass; media ids are compared only where a position ties or lies in the focus window,
    // so a long queue costs little more than a scan of its positions.
    const std::string *focusId = state.focusMediaUuid ? &*state.focusMediaUuid : nullptr;
    const auto isFocus = [focusId](const DownloadQueueItem &item) {
        return focusId && item.mediaId == *focusId;
    };
    // The window is half open: with a focus index of 40 and a window of 10, the indexes 40 to 49
    // count and 50 does not.
    const auto windowEnd = state.focusIndex + timing.focusWindow;
    const auto &items = queue.items();
    std::size_t oldest = 0;
    std::int64_t oldestIndex = items[0].segment.index;
    std::optional<std::size_t> focus;
    std::int64_t focusIndex = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto &item = items[i];
        const auto index = item.segment.index;
        // On equal indexes the focused media wins; between two others the one that stands earlier
        // in the queue stays.
        if (i > 0 && (index < oldestIndex || (index == oldestIndex && focusId && isFocus(item) &&
                                              !isFocus(items[oldest])))) {
            oldest = i;
            oldestIndex = index;
        }
        if (focusId && index >= state.focusIndex && index < windowEnd &&
            (!focus || index < focusIndex) && isFocus(item)) {
            focus = i;
            focusIndex = index;
        }
    }
    if (!focus)
        return SegmentPick{oldest, false};
    // The oldest segment is the focused one too, so one pick serves both and counts as a focus
    // take.
    if (*focus == oldest)
        return SegmentPick{oldest, true};
    // Focus takes are rationed so that the older segments keep moving. With three picks between
    // focus takes, counts 0, 1 and 2 give the oldest segment, and at 3 the focused one is taken
    // and the count starts again.
    if (state.picksSinceFocus < timing.picksBetweenFocusTakes)
        return SegmentPick{oldest, false};
    return SegmentPick{*focus, true};
}

// The queue must not be empty, as the pick is used unchecked. Without a suspension since the
// caller's own peek, it gives the same segment.
DownloadQueueItem SegmentWorkerPool::takeNextPending(ActiveDownloadState &state)
{
    const auto pick = nextPendingPick(state, m_deps.timing);
    if (pick->focusTake)
        state.picksSinceFocus = 0;
    else
        ++state.picksSinceFocus;
    return state.queue.removeAt(pick->index);
}

// Fills the free slots one at a time, choosing the session anew for each. It may be called at any
// moment; with no free slot or no eligible session it does nothing.
void SegmentWorkerPool::pumpGlobalWorkers()
{
    // A throttling pause holds every session; its timer pumps again when the pause ends.
    if (m_outages.isThrottled())
        return;
    // The limit is read again on every round. When it has dropped below the running count, no
    // worker is stopped, there are just no new ones until enough have finished.
    while (m_activeWorkerCount < m_outages.workerLimit()) {
        ActiveDownloadStatePtr chosen;
        for (const auto &id : m_downloads.order()) {
            const auto candidate = m_downloads.find(id);
            auto &state = *candidate;
            if (state.retired || state.authorization != BatchAuthorization::Granted ||
                state.queue.isEmpty())
                continue;
            // The segment taken next must have a source to go to that no outage pauses.
            if (!m_outages.firstPendingSourceIsAvailable(state))
                continue;
            // The session with the fewest segments in flight goes first, and a tie goes to the
            // earlier one in the order: two idle sessions A and B with four slots get A, B, A, B
            // while both have work.
            if (!chosen || state.activeWorkers < chosen->activeWorkers)
                chosen = candidate;
        }
        if (!chosen)
            return;
        // Counted before the start, because a QCoro task runs at once up to its first suspension:
        // a worker that ends without suspending has then already given its slot back. For the same
        // reason the session's own count has risen before the next round compares it.
        ++m_activeWorkerCount;
        m_tasks.start(runPooledWorker(m_alive, std::move(chosen)));
    }
}

// Wraps one worker so that its slot comes back even when it ends with an exception. The token is a
// parameter of its own because `m_alive` cannot be read once the pool is gone.
QCoro::Task<void> SegmentWorkerPool::runPooledWorker(std::shared_ptr<bool> alive,
                                                     ActiveDownloadStatePtr state)
{
    // Copied first, since `state` is moved into the worker and the log line still needs the id.
    const auto sessionId = state->sessionId;
    try {
        auto working = runWorker(std::move(state));
        co_await std::move(working);
    } catch (const std::exception &error) {
        if (*alive)
            m_log.error("Download worker of session " + sessionId + " failed",
                        ErrorInfo("exception", error.what()));
    }
    if (!*alive)
        co_return;
    --m_activeWorkerCount;
    pumpGlobalWorkers();
}

// Handles at most one segment and then ends; going on to the next is left to the pump, which can
// then give the slot to another session.
QCoro::Task<void> SegmentWorkerPool::runWorker(ActiveDownloadStatePtr statePtr)
{
    auto alive = m_alive;
    auto &state = *statePtr;
    if (state.queue.isEmpty() || state.retired ||
        state.authorization != BatchAuthorization::Granted) {
        checkCompleted(state);
        co_return;
    }
    // Only a peek: when no source is reachable the segment stays in the queue, uncounted, and no
    // attempt is used up. A media without a source list passes this check and fails further down.
    const auto pick = nextPendingPick(state, m_deps.timing);
    const auto mediaId = state.queue.at(pick->index).mediaId;
    const auto sourceList = state.remoteUrlsByMedia.find(mediaId);
    if (sourceList != state.remoteUrlsByMedia.end() &&
        !m_sources.isAnySourceAvailable(sourceList->second)) {
        m_log.info("No reachable source for " + mediaId + ", pausing worker for session " +
                   state.sessionId);
        m_progress.emitProgress(state);
        co_return;
    }
    // Taking the segment, counting it and noting its key happen without a suspension between them,
    // so no other worker sees the segment as neither queued nor in flight.
    auto item = takeNextPending(state);
    ++state.activeWorkers;
    state.inFlightKeys.insert(item.key());

    std::optional<Result<std::int64_t>> outcome;
    // This failure is treated like any failed attempt: it is retried after a delay until the
    // attempts run out.
    if (!state.formatByMedia.count(item.mediaId) || sourceList == state.remoteUrlsByMedia.end()) {
        outcome = Failure::validation({}, "No format or source list for " + item.mediaId);
    } else {
        // Built in two layers: the fallback calls the outer one for a source, and the watched
        // request calls the inner one with its watch. Neither lambda is a coroutine; they pass
        // copies as parameters, which the coroutine frame keeps after the lambda is gone.
        SourceFallback::SourceRequest<std::int64_t> request =
            [this, alive, statePtr,
             item](const RemoteUrl &source) -> QCoro::Task<Result<std::int64_t>> {
            SourceFallback::SegmentFetch fetch =
                [this, alive, statePtr, item, source](std::shared_ptr<SegmentRequestWatch> watch)
                -> QCoro::Task<Result<std::int64_t>> {
                DownloadQueueItem fetched = item;
                return fetchSegment(alive, statePtr, std::move(fetched), source.source, source.url,
                                    std::move(watch));
            };
            return m_fallback.watchedRequest(statePtr, item, source.source, source.url,
                                             std::move(fetch));
        };
        auto downloading = m_fallback.downloadWithUrlFallback<std::int64_t>(sourceList->second,
                                                                            std::move(request));
        outcome = co_await std::move(downloading);
    }
    if (!*alive)
        co_return;
    // The segment leaves the in-flight records before the outcome is recorded, which may put the
    // same segment back in the queue. A retired session gets its counts corrected too, but its
    // outcome is dropped.
    --state.activeWorkers;
    state.inFlightKeys.erase(item.key());
    if (state.retired)
        co_return;
    recordOutcome(statePtr, item, *outcome);
    m_progress.scheduleEmitProgress(state);
    // Must come after the outcome is recorded: a segment queued again or waiting for a retry keeps
    // the session from counting as completed.
    checkCompleted(state);
}

// Fetches one segment from one source: first works out how that source names it, then offers it to
// the media server, and downloads it directly only when the server does not take it. The session
// can be retired during each wait, so that is checked before each transfer starts.
QCoro::Task<Result<std::int64_t>>
SegmentWorkerPool::fetchSegment(std::shared_ptr<bool> alive, ActiveDownloadStatePtr statePtr,
                                DownloadQueueItem item, MediaSource kind, std::string url,
                                std::shared_ptr<SegmentRequestWatch> watch)
{
    auto &state = *statePtr;
    // Named copies of everything the transfers take: GCC 12 mishandles temporaries and
    // `co_return` of moved values inside coroutines.
    const RemoteUrl source{url, kind};
    const std::string rootUrl = source.rootUrl();
    auto referencing = m_playlists.segmentReference(statePtr, item, source);
    const auto reference = co_await std::move(referencing);
    if (!*alive) {
        Failure stopped = Failure::cancelled("The download engine is gone");
        co_return stopped;
    }
    if (!reference) {
        Failure failure = reference.failure();
        co_return failure;
    }
    const std::string asked = *reference;
    const std::string mediaId = item.mediaId;
    if (!*alive || state.retired) {
        Failure stopped = Failure::cancelled("The download was stopped");
        co_return stopped;
    }
    // The weak pointer keeps a transfer that still holds this callback from prolonging the watch's
    // life; a chunk arriving after the watch is gone is ignored.
    std::function<void()> progress = [weak = std::weak_ptr(watch)] {
        if (const auto live = weak.lock())
            live->onProgress();
    };
    auto cancellation = watch->cancellation;
    // The two ways of fetching have their own quiet limits, so the watch is set before each of
    // them. Both share one cancellation, which stops whichever is running.
    watch->allowQuietFor(m_deps.timing.registeredQuietLimit);
    auto registered = m_deps.downloader.downloadRegisteredSegment(cancellation, mediaId, progress,
                                                                  rootUrl, asked, kind);
    std::optional<Result<std::int64_t>> answer = co_await std::move(registered);
    // A failure from the server is an answer as well and is returned as it is; only an empty
    // answer leads on to the direct download.
    if (answer) {
        Result<std::int64_t> viaServer = *answer;
        co_return viaServer;
    }
    if (!*alive || state.retired) {
        Failure stopped = Failure::cancelled("The download was stopped");
        co_return stopped;
    }
    watch->allowQuietFor(m_deps.timing.quietLimit);
    std::optional<SegmentRequestHeaders> headers;
    if (const auto found = state.headersByMedia.find(mediaId); found != state.headersByMedia.end())
        headers = found->second;
    const std::string format = state.formatByMedia.at(mediaId);
    const auto target = state.targetDurationByMedia.find(mediaId);
    const auto targetDuration =
        target == state.targetDurationByMedia.end() ? std::chrono::seconds{0} : target->second;
    auto plain = m_deps.downloader.downloadSegment(cancellation, format, headers, mediaId, progress,
                                                   rootUrl, asked, targetDuration);
    Result<std::int64_t> stored = co_await std::move(plain);
    co_return stored;
}

// Sorts the outcome by what it says about the segment and its source. Only failures that reach the
// end count as an attempt; throttling, outages and authorisation problems are passed on or queued
// again without one.
void SegmentWorkerPool::recordOutcome(const ActiveDownloadStatePtr &statePtr,
                                      const DownloadQueueItem &item,
                                      const Result<std::int64_t> &outcome)
{
    auto &state = *statePtr;
    const auto &filename = item.segment.filename;
    if (outcome) {
        if (const auto invalid = state.invalidByMedia.find(item.mediaId);
            invalid != state.invalidByMedia.end())
            invalid->second.erase(filename);
        // The size is added only when the name is new to the delivered set, so a segment delivered
        // twice does not count its bytes twice.
        if (state.deliveredByMedia[item.mediaId].insert(filename).second)
            state.bytesByMedia[item.mediaId] += *outcome;
        m_outages.onSegmentDelivered();
        return;
    }
    const auto &failure = outcome.failure();
    if (failure.kind() == FailureKind::RateLimited) {
        m_outages.onThrottled(state, item, failure);
        return;
    }
    // The source is paused by its outage: the segment waits in the queue without an attempt.
    if (SourceOutages::isSourceOutage(failure)) {
        state.enqueue(item);
        return;
    }
    if (failure.kind() == FailureKind::Unauthorized ||
        failure.kind() == FailureKind::PermissionDenied) {
        m_outages.onAuthorizationFailure(statePtr, item, failure);
        return;
    }
    // Counted from 1 and kept per segment key, so the count survives the way back through the
    // queue. The last allowed attempt is not followed by a wait.
    const int attempt = ++state.attempts[item.key()];
    const auto message = failure.messageOrKind();
    if (attempt >= m_deps.timing.maxAttempts) {
        m_log.info("Failed to download " + filename + " after " + std::to_string(attempt) +
                   " attempts: " + message + " — giving up");
        // Kept under the file name with its latest failure; the segment is not queued again from
        // here.
        state.failedByMedia[item.mediaId].insert_or_assign(filename, item.segment);
        state.failuresByMedia[item.mediaId].insert_or_assign(filename, failure);
        return;
    }
    // The wait grows with each attempt: with a step of 500 ms and three attempts, the first
    // failure waits 500 ms, the second 1000 ms, and the third gives up.
    const auto delay = m_deps.timing.retryStep * attempt;
    m_log.info("Failed to download " + filename + " (attempt " + std::to_string(attempt) + "/" +
               std::to_string(m_deps.timing.maxAttempts) + "): " + message + " — retrying in " +
               std::to_string(delay.count()) + " ms");
    scheduleSegmentRetry(state, item, delay);
}

// Puts the segment back in the queue after the delay. Until then it is neither queued nor in
// flight, and only the pending count shows that the session still has work.
void SegmentWorkerPool::scheduleSegmentRetry(ActiveDownloadState &state, DownloadQueueItem item,
                                             std::chrono::milliseconds delay)
{
    ++state.pendingRetries;
    const int id = ++m_nextTimerId;
    auto timer =
        m_deps.timers->createTimer([this, alive = m_alive, sessionId = state.sessionId, id, item] {
            if (!*alive)
                return;
            // The session is looked up by id, not held, so a waiting retry does not keep a removed
            // one alive. Timer ids are unique across the pool, so a newer session under the same
            // id does not hold this timer and the callback ends.
            const auto found = m_downloads.find(sessionId);
            if (!found)
                return;
            auto &state = *found;
            const auto mine = state.retryTimers.find(id);
            if (mine == state.retryTimers.end())
                return;
            // The timer is destroyed here, inside its own callback, which it allows.
            state.retryTimers.erase(mine);
            --state.pendingRetries;
            if (state.retired)
                return;
            state.enqueue(item);
            // No worker may be running by now, so without this the queued segment could wait for
            // some other event.
            pumpGlobalWorkers();
        });
    timer->start(delay);
    state.retryTimers.emplace(id, std::move(timer));
}

// Reports completion once nothing is running, queued, waiting for a retry or due for a live
// refresh. With several workers in flight only the last to finish gets through. Segments given up
// on do not hold it back, and it changes no state, so it can report again after later work.
void SegmentWorkerPool::checkCompleted(ActiveDownloadState &state)
{
    if (state.activeWorkers == 0 && state.queue.isEmpty() && state.pendingRetries == 0 &&
        state.liveRefreshTimers.empty() && state.authorization == BatchAuthorization::Granted &&
        !state.retired) {
        m_log.info("Download completed for session " + state.sessionId);
        m_progress.emitProgress(state);
    }
}

} // namespace zavro
