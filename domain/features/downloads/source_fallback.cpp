#include "domain/features/downloads/source_fallback.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "domain/features/downloads/download_source_reachability.h"
#include "domain/features/downloads/source_outages.h"

namespace zavro {

namespace {

std::string sourceName(MediaSource source)
{
    return mediaSourceName(source);
}

} // namespace

SourceFallback::SourceFallback(const SessionDownloadDependencies &deps,
                               const DownloadSourceReachability &sources, SourceOutages &outages,
                               TaskSet &tasks, std::shared_ptr<bool> alive)
    : m_deps(deps), m_sources(sources), m_outages(outages), m_tasks(tasks),
      m_alive(std::move(alive))
{}

template <typename T>
QCoro::Task<Result<T>> SourceFallback::downloadWithUrlFallback(std::vector<RemoteUrl> sources,
                                                               SourceRequest<T> request)
{
    auto alive = m_alive;
    std::optional<Result<T>> held;
    for (const auto &source : sources) {
        if (!m_sources.isSourceReachable(source))
            continue;
        if (m_outages.isSourcePaused(source.source)) {
            if (!held)
                held.emplace(Failure::sourceUnavailable(
                    std::nullopt,
                    sourceName(source.source) + " source unavailable, next try in " +
                        std::to_string(m_outages.remainingSourcePause(source.source).count()) +
                        " ms"));
            continue;
        }
        const auto requestedAt = m_deps.clock();
        const bool probe = m_outages.beginProbe(source.source);
        std::optional<Result<T>> answered;
        try {
            auto requesting = request(source);
            answered.emplace(co_await std::move(requesting));
        } catch (...) {
            if (*alive && probe)
                m_outages.endProbe(source.source);
            throw;
        }
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        if (probe)
            m_outages.endProbe(source.source);
        auto result = std::move(*answered);
        if (result) {
            m_outages.endSourceOutage(source.source, "answered", requestedAt);
            co_return result;
        }
        const auto failure = result.failure();
        switch (failure.kind()) {
        case FailureKind::Decoding:
        case FailureKind::PermissionDenied:
        case FailureKind::RateLimited:
        case FailureKind::Unauthorized:
        case FailureKind::NotFound:
            // Any of these is a real answer: the source is up.
            m_outages.endSourceOutage(source.source, "answered", requestedAt);
            break;
        // A stop is final; any other failure leaves the next source to try.
        case FailureKind::Cancelled: co_return result;
        case FailureKind::SourceUnavailable:
            m_outages.onSourceOutage(source.source, failure);
            break;
        default: break;
        }
        m_log.info("URL fallback: " + sourceName(source.source) + " source failed (" +
                   failure.kindName() + "), trying next");
        held.emplace(std::move(result));
    }
    if (held)
        co_return std::move(*held);
    co_return Failure::network("No reachable source available");
}

template QCoro::Task<Result<std::int64_t>>
    SourceFallback::downloadWithUrlFallback<std::int64_t>(std::vector<RemoteUrl>,
                                                          SourceRequest<std::int64_t>);
template QCoro::Task<Result<std::string>>
    SourceFallback::downloadWithUrlFallback<std::string>(std::vector<RemoteUrl>,
                                                         SourceRequest<std::string>);

QCoro::Task<Result<std::int64_t>> SourceFallback::watchedRequest(ActiveDownloadStatePtr statePtr,
                                                                 DownloadQueueItem item,
                                                                 MediaSource kind, std::string url,
                                                                 SegmentFetch request)
{
    auto &state = *statePtr;
    const RemoteUrl source{url, kind};
    using Outcome = SharedOutcome<Result<std::int64_t>>;
    auto alive = m_alive;
    auto watch = std::make_shared<SegmentRequestWatch>(m_deps.clock, m_deps.timing.quietLimit);
    auto outcome = std::make_shared<Outcome>();
    const auto cancellation = watch->cancellation;
    state.activeCancellations.insert(cancellation);
    cancellation->onCancel([outcome, weak = std::weak_ptr(cancellation)] {
        const auto live = weak.lock();
        outcome->complete(
            Failure::cancelled(live && live->reason() ? *live->reason() : "cancelled"));
    });

    auto timerSlot = std::make_shared<OneShotTimer *>(nullptr);
    auto check = m_deps.timers->createTimer([this, alive, outcome, weakWatch = std::weak_ptr(watch),
                                             timerSlot, statePtr, item, source] {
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
        reportStall(*statePtr, item, source, quiet);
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

QCoro::Task<void> SourceFallback::runWatchedRequest(
    std::shared_ptr<bool> alive, std::shared_ptr<SegmentRequestWatch> watch, DownloadQueueItem item,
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

void SourceFallback::reportStall(ActiveDownloadState &state, const DownloadQueueItem &item,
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

} // namespace zavro
