#include "domain/features/downloads/session_download_engine.h"

#include "core/async/timer_source.h"

namespace zavro {

std::optional<SegmentPick>
SessionDownloadEngine::nextPendingPick(const ActiveDownloadState &state,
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
    const auto windowEnd = state.focusIndex + timing.focusWindow;
    const auto &items = queue.items();
    std::size_t oldest = 0;
    std::int64_t oldestIndex = items[0].segment.index;
    std::optional<std::size_t> focus;
    std::int64_t focusIndex = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto &item = items[i];
        const auto index = item.segment.index;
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
    if (*focus == oldest)
        return SegmentPick{oldest, true};
    if (state.picksSinceFocus < timing.picksBetweenFocusTakes)
        return SegmentPick{oldest, false};
    return SegmentPick{*focus, true};
}

DownloadQueueItem SessionDownloadEngine::takeNextPending(ActiveDownloadState &state)
{
    const auto pick = nextPendingPick(state, m_deps.timing);
    if (pick->focusTake)
        state.picksSinceFocus = 0;
    else
        ++state.picksSinceFocus;
    return state.queue.removeAt(pick->index);
}

void SessionDownloadEngine::pumpGlobalWorkers()
{
    // A throttling pause holds every session; its timer pumps again when the pause ends.
    if (isThrottled())
        return;
    while (m_activeWorkerCount < m_backpressure.workerLimit()) {
        StatePtr chosen;
        for (const auto &id : m_order) {
            const auto &candidate = m_states.at(id);
            auto &state = *candidate;
            if (state.retired || state.authorization != BatchAuthorization::Granted ||
                state.queue.isEmpty())
                continue;
            // The segment taken next must have a source to go to that no outage pauses.
            if (!firstPendingSourceIsAvailable(state))
                continue;
            if (!chosen || state.activeWorkers < chosen->activeWorkers)
                chosen = candidate;
        }
        if (!chosen)
            return;
        ++m_activeWorkerCount;
        m_tasks.start(runPooledWorker(m_alive, std::move(chosen)));
    }
}

QCoro::Task<void> SessionDownloadEngine::runPooledWorker(std::shared_ptr<bool> alive,
                                                         StatePtr state)
{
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

QCoro::Task<void> SessionDownloadEngine::runWorker(StatePtr statePtr)
{
    auto alive = m_alive;
    auto &state = *statePtr;
    if (state.queue.isEmpty() || state.retired ||
        state.authorization != BatchAuthorization::Granted) {
        checkCompleted(state);
        co_return;
    }
    const auto pick = nextPendingPick(state, m_deps.timing);
    const auto mediaId = state.queue.at(pick->index).mediaId;
    const auto sourceList = state.remoteUrlsByMedia.find(mediaId);
    if (sourceList != state.remoteUrlsByMedia.end() && !isAnySourceAvailable(sourceList->second)) {
        m_log.info("No reachable source for " + mediaId + ", pausing worker for session " +
                   state.sessionId);
        emitProgress(state);
        co_return;
    }
    auto item = takeNextPending(state);
    ++state.activeWorkers;
    state.inFlightKeys.insert(item.key());

    std::optional<Result<std::int64_t>> outcome;
    if (!state.formatByMedia.count(item.mediaId) || sourceList == state.remoteUrlsByMedia.end()) {
        outcome = Failure::validation({}, "No format or source list for " + item.mediaId);
    } else {
        SourceRequest<std::int64_t> request =
            [this, alive, statePtr,
             item](const RemoteUrl &source) -> QCoro::Task<Result<std::int64_t>> {
            SegmentFetch fetch =
                [this, alive, statePtr, item,
                 source](std::shared_ptr<RequestWatch> watch) -> QCoro::Task<Result<std::int64_t>> {
                DownloadQueueItem fetched = item;
                return fetchSegment(alive, statePtr, std::move(fetched), source.source, source.url,
                                    std::move(watch));
            };
            return watchedRequest(statePtr, item, source.source, source.url, std::move(fetch));
        };
        auto downloading =
            downloadWithUrlFallback<std::int64_t>(sourceList->second, std::move(request));
        outcome = co_await std::move(downloading);
    }
    if (!*alive)
        co_return;
    --state.activeWorkers;
    state.inFlightKeys.erase(item.key());
    if (state.retired)
        co_return;
    recordOutcome(statePtr, item, *outcome);
    scheduleEmitProgress(state);
    checkCompleted(state);
}

QCoro::Task<Result<std::int64_t>>
SessionDownloadEngine::fetchSegment(std::shared_ptr<bool> alive, StatePtr statePtr,
                                    DownloadQueueItem item, MediaSource kind, std::string url,
                                    std::shared_ptr<RequestWatch> watch)
{
    auto &state = *statePtr;
    // Named copies of everything the transfers take: GCC 12 mishandles temporaries and
    // `co_return` of moved values inside coroutines.
    const RemoteUrl source{url, kind};
    const std::string rootUrl = source.rootUrl();
    auto referencing = segmentReference(statePtr, item, source);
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
    std::function<void()> progress = [weak = std::weak_ptr(watch)] {
        if (const auto live = weak.lock())
            live->onProgress();
    };
    auto cancellation = watch->cancellation;
    watch->allowQuietFor(m_deps.timing.registeredQuietLimit);
    auto registered = m_deps.downloader.downloadRegisteredSegment(cancellation, mediaId, progress,
                                                                  rootUrl, asked, kind);
    std::optional<Result<std::int64_t>> answer = co_await std::move(registered);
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

void SessionDownloadEngine::recordOutcome(const StatePtr &statePtr, const DownloadQueueItem &item,
                                          const Result<std::int64_t> &outcome)
{
    auto &state = *statePtr;
    const auto &filename = item.segment.filename;
    if (outcome) {
        if (const auto invalid = state.invalidByMedia.find(item.mediaId);
            invalid != state.invalidByMedia.end())
            invalid->second.erase(filename);
        if (state.deliveredByMedia[item.mediaId].insert(filename).second)
            state.bytesByMedia[item.mediaId] += *outcome;
        onSegmentDelivered();
        return;
    }
    const auto &failure = outcome.failure();
    if (failure.kind() == FailureKind::RateLimited) {
        onThrottled(state, item, failure);
        return;
    }
    // The source is paused by its outage: the segment waits in the queue without an attempt.
    if (isSourceOutage(failure)) {
        enqueue(state, item);
        return;
    }
    if (failure.kind() == FailureKind::Unauthorized ||
        failure.kind() == FailureKind::PermissionDenied) {
        onAuthorizationFailure(statePtr, item, failure);
        return;
    }
    const int attempt = ++state.attempts[item.key()];
    const auto message = failure.message().value_or(failure.kindName());
    if (attempt >= m_deps.timing.maxAttempts) {
        m_log.info("Failed to download " + filename + " after " + std::to_string(attempt) +
                   " attempts: " + message + " — giving up");
        state.failedByMedia[item.mediaId].insert_or_assign(filename, item.segment);
        state.failuresByMedia[item.mediaId].insert_or_assign(filename, failure);
        return;
    }
    const auto delay = m_deps.timing.retryStep * attempt;
    m_log.info("Failed to download " + filename + " (attempt " + std::to_string(attempt) + "/" +
               std::to_string(m_deps.timing.maxAttempts) + "): " + message + " — retrying in " +
               std::to_string(delay.count()) + " ms");
    scheduleSegmentRetry(state, item, delay);
}

void SessionDownloadEngine::scheduleSegmentRetry(ActiveDownloadState &state, DownloadQueueItem item,
                                                 std::chrono::milliseconds delay)
{
    ++state.pendingRetries;
    const int id = ++m_nextTimerId;
    auto timer =
        m_deps.timers->createTimer([this, alive = m_alive, sessionId = state.sessionId, id, item] {
            if (!*alive)
                return;
            const auto it = m_states.find(sessionId);
            if (it == m_states.end())
                return;
            auto &state = *it->second;
            const auto mine = state.retryTimers.find(id);
            if (mine == state.retryTimers.end())
                return;
            // The timer is destroyed here, inside its own callback, which it allows.
            state.retryTimers.erase(mine);
            --state.pendingRetries;
            if (state.retired)
                return;
            enqueue(state, item);
            pumpGlobalWorkers();
        });
    timer->start(delay);
    state.retryTimers.emplace(id, std::move(timer));
}

void SessionDownloadEngine::enqueue(ActiveDownloadState &state, DownloadQueueItem item)
{
    if (const auto delivered = state.deliveredByMedia.find(item.mediaId);
        delivered != state.deliveredByMedia.end() && delivered->second.count(item.segment.filename))
        return;
    if (state.inFlightKeys.count(item.key()))
        return;
    switch (state.authorization) {
    case BatchAuthorization::Denied: markFailed(state, item); return;
    case BatchAuthorization::Recovering: state.heldItems.push_back(std::move(item)); return;
    case BatchAuthorization::Granted: state.queue.add(std::move(item)); return;
    }
}

void SessionDownloadEngine::markFailed(ActiveDownloadState &state, const DownloadQueueItem &item)
{
    state.failedByMedia[item.mediaId].insert_or_assign(item.segment.filename, item.segment);
}

void SessionDownloadEngine::onSegmentDelivered()
{
    switch (m_backpressure.onSuccess()) {
    case BackpressureRecovery::Grew:
        m_log.info("Download throttling easing — " + std::to_string(m_backpressure.workerLimit()) +
                   " worker(s)");
        return;
    case BackpressureRecovery::EpisodeEnded:
        m_log.info("Download throttling over — back to full speed");
        return;
    case BackpressureRecovery::None: return;
    }
}

void SessionDownloadEngine::checkCompleted(ActiveDownloadState &state)
{
    if (state.activeWorkers == 0 && state.queue.isEmpty() && state.pendingRetries == 0 &&
        state.liveRefreshTimers.empty() && state.authorization == BatchAuthorization::Granted &&
        !state.retired) {
        m_log.info("Download completed for session " + state.sessionId);
        emitProgress(state);
    }
}

} // namespace zavro
