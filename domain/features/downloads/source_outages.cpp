#include "domain/features/downloads/source_outages.h"

#include "core/async/timer_source.h"
#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/download_source_reachability.h"
#include "domain/features/downloads/segment_worker_pool.h"

#include <algorithm>

namespace zavro {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

/// Whole milliseconds, rounded up, so that a timer armed for a pause never fires before it ends.
milliseconds ceilMs(microseconds wait)
{
    return std::chrono::ceil<milliseconds>(wait);
}

} // namespace

SourceOutages::SourceOutages(const SessionDownloadDependencies &deps,
                             const DownloadSourceReachability &sources, SegmentWorkerPool &workers,
                             DownloadProgressPublisher &progress, TaskSet &tasks,
                             std::shared_ptr<bool> alive)
    : m_deps(deps), m_sources(sources), m_workers(workers), m_progress(progress), m_tasks(tasks),
      m_alive(std::move(alive)), m_backpressure(deps.clock)
{
    m_outageBackoffs.emplace(MediaSource::Recorder, SourceOutageBackoff(m_deps.clock));
    m_outageBackoffs.emplace(MediaSource::Server, SourceOutageBackoff(m_deps.clock));
}

void SourceOutages::stopTimers()
{
    m_throttleTimer.reset();
    m_outageResumeTimer.reset();
    m_outageResumeAt.reset();
}

bool SourceOutages::beginProbe(MediaSource source)
{
    // After a pause an open outage lets exactly one request through: the probe.
    const bool probe = m_outageBackoffs.at(source).outageStartedAt().has_value();
    if (probe)
        m_probingSources.insert(source);
    return probe;
}

void SourceOutages::endProbe(MediaSource source)
{
    m_probingSources.erase(source);
}

void SourceOutages::onSegmentDelivered()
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

bool SourceOutages::isSourceOutage(const Failure &failure)
{
    if (failure.kind() != FailureKind::SourceUnavailable)
        return false;
    const auto *details = failure.detailsAs<SourceUnavailableDetails>();
    if (!details || !details->statusCode)
        return true;
    return *details->statusCode == 502 || *details->statusCode == 504;
}

void SourceOutages::onSourceOutage(MediaSource source, const Failure &failure)
{
    auto &backoff = m_outageBackoffs.at(source);
    const auto change = backoff.onOutage();
    const auto pause = std::to_string(ceilMs(backoff.remainingPause()).count());
    const std::string name = mediaSourceName(source);
    switch (change) {
    case SourceOutageChange::Started:
        m_log.warning("Download source " + name + " is unavailable (" + failure.messageOrKind() +
                      "); pausing its requests for " + pause + " ms");
        break;
    case SourceOutageChange::Escalated:
        m_log.info("Download source " + name + " still unavailable (" + failure.messageOrKind() +
                   "); pausing " + pause + " ms");
        break;
    case SourceOutageChange::Absorbed: break;
    }
    armOutageResume({source});
}

void SourceOutages::endSourceOutage(
    MediaSource source, const std::string &reason,
    std::optional<std::chrono::steady_clock::time_point> requestedAt)
{
    auto &backoff = m_outageBackoffs.at(source);
    const int answers = backoff.outageAnswers();
    const auto lasted = backoff.onAnswer(requestedAt);
    if (!lasted)
        return;
    m_log.info("Download source " + std::string(mediaSourceName(source)) + " is back after " +
               std::to_string(ceilMs(*lasted).count()) + " ms (" + reason + ", " +
               std::to_string(answers) + " outage answer(s))");
    m_workers.pumpGlobalWorkers();
}

bool SourceOutages::isSourcePaused(MediaSource source)
{
    auto &backoff = m_outageBackoffs.at(source);
    if (backoff.isPaused())
        return true;
    return backoff.outageStartedAt().has_value() && m_probingSources.count(source) > 0;
}

milliseconds SourceOutages::remainingSourcePause(MediaSource source)
{
    return ceilMs(m_outageBackoffs.at(source).remainingPause());
}

bool SourceOutages::firstPendingSourceIsAvailable(ActiveDownloadState &state)
{
    const auto pick = SegmentWorkerPool::nextPendingPick(state, m_deps.timing);
    if (!pick)
        return false;
    const auto sources = state.remoteUrlsByMedia.find(state.queue.at(pick->index).mediaId);
    if (sources == state.remoteUrlsByMedia.end())
        return true;
    std::vector<MediaSource> connected;
    for (const auto &source : sources->second) {
        if (!m_sources.isSourceReachable(source))
            continue;
        if (!isSourcePaused(source.source))
            return true;
        connected.push_back(source.source);
    }
    // Without a connected candidate nothing is armed: a source that connects pumps by itself.
    if (!connected.empty())
        armOutageResume(connected);
    return false;
}

void SourceOutages::armOutageResume(const std::vector<MediaSource> &sources)
{
    std::optional<microseconds> shortest;
    std::set<MediaSource> seen;
    for (const auto source : sources) {
        if (!seen.insert(source).second || m_probingSources.count(source))
            continue;
        auto &backoff = m_outageBackoffs.at(source);
        // remainingPause forgets a pause that ran out: such an open outage may be probed now.
        const auto wait = backoff.remainingPause();
        if (!backoff.outageStartedAt() && wait <= microseconds{0})
            continue;
        if (!shortest || wait < *shortest)
            shortest = wait;
    }
    if (!shortest)
        return;
    const auto resumeAt = m_deps.clock() + *shortest;
    if (m_outageResumeTimer && m_outageResumeTimer->isActive() && m_outageResumeAt &&
        *m_outageResumeAt <= resumeAt)
        return;
    if (!m_outageResumeTimer)
        m_outageResumeTimer = m_deps.timers->createTimer([this, alive = m_alive] {
            if (!*alive)
                return;
            m_outageResumeAt.reset();
            m_workers.pumpGlobalWorkers();
        });
    m_outageResumeAt = resumeAt;
    m_outageResumeTimer->start(ceilMs(*shortest));
}

void SourceOutages::onThrottled(ActiveDownloadState &state, DownloadQueueItem item,
                                const Failure &failure)
{
    std::optional<milliseconds> retryAfter;
    if (const auto *details = failure.detailsAs<RateLimitedDetails>())
        retryAfter = details->retryAfter;
    const auto change = m_backpressure.onThrottled(retryAfter);
    const auto pause = std::to_string(ceilMs(m_backpressure.remainingPause()).count());
    const auto workers = std::to_string(m_backpressure.workerLimit());
    switch (change) {
    case BackpressureChange::EpisodeStarted:
        m_log.warning("Segment downloads are throttled by the server (" + failure.messageOrKind() +
                      "); pausing " + pause + " ms" +
                      (retryAfter ? " as asked by Retry-After" : "") + " and continuing with " +
                      workers + " worker(s)");
        break;
    case BackpressureChange::Escalated:
        m_log.info("Still throttled — pausing " + pause + " ms, " + workers + " worker(s)");
        break;
    case BackpressureChange::Absorbed: break;
    }
    state.enqueue(std::move(item));
    m_progress.scheduleEmitProgress(state);
}

bool SourceOutages::isThrottled()
{
    const auto pause = m_backpressure.remainingPause();
    if (pause < microseconds{1})
        return false;
    if (!m_throttleTimer)
        m_throttleTimer = m_deps.timers->createTimer([this, alive = m_alive] {
            if (*alive)
                m_workers.pumpGlobalWorkers();
        });
    if (!m_throttleTimer->isActive())
        m_throttleTimer->start(ceilMs(pause));
    return true;
}

void SourceOutages::onAuthorizationFailure(const ActiveDownloadStatePtr &statePtr,
                                           DownloadQueueItem item, const Failure &failure)
{
    auto &state = *statePtr;
    switch (state.authorization) {
    case BatchAuthorization::Denied: state.markFailed(item); return;
    case BatchAuthorization::Recovering: state.heldItems.push_back(std::move(item)); return;
    case BatchAuthorization::Granted: break;
    }
    const auto mediaId = item.mediaId;
    state.heldItems.push_back(std::move(item));
    for (const auto &queued : state.queue.items())
        state.heldItems.push_back(queued);
    state.queue.clear();
    if (state.authorizationRefreshTried) {
        denyAuthorization(state, failure);
        return;
    }
    state.authorization = BatchAuthorization::Recovering;
    state.authorizationRefreshTried = true;
    m_log.info("Download of session " + state.sessionId + " rejected (" + failure.kindName() +
               ") — refreshing the authorization once");
    m_tasks.start(recoverAuthorization(m_alive, statePtr, mediaId, failure));
}

QCoro::Task<void> SourceOutages::recoverAuthorization(std::shared_ptr<bool> alive,
                                                      ActiveDownloadStatePtr statePtr,
                                                      std::string mediaId, Failure failure)
{
    std::vector<MediaSource> kinds;
    if (const auto sources = statePtr->remoteUrlsByMedia.find(mediaId);
        sources != statePtr->remoteUrlsByMedia.end())
        for (const auto &source : sources->second)
            if (std::find(kinds.begin(), kinds.end(), source.source) == kinds.end())
                kinds.push_back(source.source);
    bool refreshed = false;
    // Every kind is asked, also after a success: each source holds its own grant.
    for (const auto kind : kinds) {
        try {
            auto asking = m_deps.downloader.recoverAuthorization(mediaId, kind);
            const bool answer = co_await std::move(asking);
            refreshed = refreshed || answer;
        } catch (const std::exception &error) {
            if (*alive)
                m_log.warning("Refreshing the download authorization for " + mediaId + " failed",
                              ErrorInfo("exception", error.what()));
        }
        if (!*alive)
            co_return;
    }
    auto &state = *statePtr;
    if (state.retired)
        co_return;
    if (!refreshed) {
        denyAuthorization(state, failure);
        co_return;
    }
    m_log.info("Download authorization for session " + state.sessionId + " refreshed — resuming " +
               std::to_string(state.heldItems.size()) + " segment(s)");
    state.authorization = BatchAuthorization::Granted;
    state.queue.insertAll(state.heldItems);
    state.heldItems.clear();
    m_workers.pumpGlobalWorkers();
    m_progress.scheduleEmitProgress(state);
}

void SourceOutages::denyAuthorization(ActiveDownloadState &state, const Failure &failure)
{
    state.authorization = BatchAuthorization::Denied;
    const auto held = std::move(state.heldItems);
    state.heldItems.clear();
    for (const auto &item : held)
        state.markFailed(item);
    m_log.warning("Download of session " + state.sessionId + " stopped: access was rejected (" +
                  failure.kindName() + ": " + failure.messageOrKind() +
                  ") and refreshing the authorization did not help. " +
                  std::to_string(held.size()) + " segment(s) not downloaded.");
    m_progress.emitProgress(state);
}

} // namespace zavro
