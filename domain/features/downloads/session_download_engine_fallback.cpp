#include "domain/features/downloads/session_download_engine.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"

namespace zavro {

namespace {

std::string sourceName(MediaSource source)
{
    return mediaSourceName(source);
}

} // namespace

bool SessionDownloadEngine::isSourceConnected(MediaSource source) const
{
    return source == MediaSource::Recorder ? m_recorderConnected : m_serverSourceReachable;
}

bool SessionDownloadEngine::isAnySourceAvailable(const std::vector<RemoteUrl> &sources) const
{
    for (const auto &source : sources)
        if (isSourceConnected(source.source))
            return true;
    return false;
}

template <typename T>
QCoro::Task<Result<T>>
SessionDownloadEngine::downloadWithUrlFallback(std::vector<RemoteUrl> sources,
                                               SourceRequest<T> request)
{
    auto alive = m_alive;
    std::optional<Result<T>> held;
    for (const auto &source : sources) {
        // Outage pauses come with the outage handling; until then every connected source is
        // asked.
        if (!isSourceConnected(source.source))
            continue;
        auto requesting = request(source);
        auto result = co_await std::move(requesting);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        if (result)
            co_return result;
        const auto failure = result.failure();
        // A stop is final; any other failure leaves the next source to try.
        if (failure.kind() == FailureKind::Cancelled)
            co_return result;
        m_log.info("URL fallback: " + sourceName(source.source) + " source failed (" +
                   failure.kindName() + "), trying next");
        held.emplace(std::move(result));
    }
    if (held)
        co_return std::move(*held);
    co_return Failure::network("No reachable source available");
}

template QCoro::Task<Result<std::int64_t>>
    SessionDownloadEngine::downloadWithUrlFallback<std::int64_t>(std::vector<RemoteUrl>,
                                                                 SourceRequest<std::int64_t>);
template QCoro::Task<Result<std::string>>
    SessionDownloadEngine::downloadWithUrlFallback<std::string>(std::vector<RemoteUrl>,
                                                                SourceRequest<std::string>);

QCoro::Task<Result<std::int64_t>>
SessionDownloadEngine::watchedRequest(ActiveDownloadState &state, DownloadQueueItem item,
                                      MediaSource kind, std::string url, SegmentFetch request)
{
    const RemoteUrl source{url, kind};
    using Outcome = SharedOutcome<Result<std::int64_t>>;
    auto alive = m_alive;
    auto watch = std::make_shared<RequestWatch>(m_deps.clock, m_deps.timing.quietLimit);
    auto outcome = std::make_shared<Outcome>();
    const auto cancellation = watch->cancellation;
    state.activeCancellations.insert(cancellation);
    cancellation->onCancel([outcome, weak = std::weak_ptr(cancellation)] {
        const auto live = weak.lock();
        outcome->complete(
            Failure::cancelled(live && live->reason() ? *live->reason() : "cancelled"));
    });

    auto timerSlot = std::make_shared<OneShotTimer *>(nullptr);
    auto check = m_deps.timers->createTimer(
        [this, alive, outcome, weakWatch = std::weak_ptr(watch), timerSlot, &state, item, source] {
            const auto watch = weakWatch.lock();
            if (!*alive || outcome->isDone() || !watch || !*timerSlot)
                return;
            const auto remaining = watch->remainingQuiet();
            if (remaining >= std::chrono::microseconds{1}) {
                (*timerSlot)->start(std::chrono::ceil<std::chrono::milliseconds>(remaining));
                return;
            }
            const auto quiet = std::chrono::duration_cast<std::chrono::seconds>(watch->quietLimit);
            const auto seconds = std::to_string(quiet.count());
            // Settled before the cancellation fires: the cancellation would settle Cancelled, and
            // the fallback would then stop instead of asking the next source.
            outcome->complete(Failure::network("Segment request made no progress for " + seconds +
                                               " s (" + sourceName(source.source) + ")"));
            watch->cancellation->cancel("no progress for " + seconds + " s");
            reportStall(state, item, source, quiet);
        });
    *timerSlot = check.get();
    check->start(watch->quietLimit);

    m_tasks.start(runWatchedRequest(alive, watch, item, std::move(request), outcome));
    auto waiting = Outcome::wait(outcome);
    auto result = co_await std::move(waiting);
    *timerSlot = nullptr;
    check->stop();
    if (*alive)
        state.activeCancellations.erase(cancellation);
    co_return result;
}

QCoro::Task<void> SessionDownloadEngine::runWatchedRequest(
    std::shared_ptr<bool> alive, std::shared_ptr<RequestWatch> watch, DownloadQueueItem item,
    SegmentFetch request, std::shared_ptr<SharedOutcome<Result<std::int64_t>>> outcome)
{
    try {
        auto requesting = request(watch);
        auto result = co_await std::move(requesting);
        outcome->complete(std::move(result));
    } catch (const std::exception &error) {
        if (*alive)
            m_log.warning("Segment request for " + item.segment.filename + " failed",
                          ErrorInfo("exception", error.what()));
        outcome->complete(Failure::unknown(error.what()));
    }
}

void SessionDownloadEngine::reportStall(ActiveDownloadState &state, const DownloadQueueItem &item,
                                        const RemoteUrl &source, std::chrono::seconds quiet)
{
    const auto text = "Segment " + item.segment.filename + " of " + item.mediaId + " (" +
                      sourceName(source.source) + ") received nothing for " +
                      std::to_string(quiet.count()) + " s — cancelled, retrying";
    if (!state.stallReported) {
        state.stallReported = true;
        m_log.warning("Download of session " + state.sessionId + " stalled: " + text);
        return;
    }
    m_log.info(text);
}

Result<std::string> SessionDownloadEngine::segmentReference(const ActiveDownloadState &state,
                                                            const DownloadQueueItem &item,
                                                            const RemoteUrl &source) const
{
    if (item.segment.remoteUrl)
        return *item.segment.remoteUrl;
    if (source.source != MediaSource::Server)
        return item.segment.filename;
    const auto urls = state.cloudSegmentUrlsByMedia.find(item.mediaId);
    if (urls != state.cloudSegmentUrlsByMedia.end()) {
        const auto url = urls->second.find(item.segment.filename);
        if (url != urls->second.end())
            return url->second;
    }
    // TODO: fetch the media's cloud playlist when its map lacks the segment (media resolution);
    // until then a cloud copy that lists signed segment URLs is asked by file name.
    return item.segment.filename;
}

} // namespace zavro
