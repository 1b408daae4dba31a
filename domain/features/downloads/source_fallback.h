#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/session_download_dependencies.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class DownloadSourceReachability;
class SourceOutages;
template <typename T> class SharedOutcome;

/// The watch of one segment request: its cancellation and how long it may go without progress
/// from the last progress (or the start) on.
struct SegmentRequestWatch
{
    SegmentRequestWatch(DownloadClock clock, std::chrono::milliseconds limit)
        : clock(std::move(clock)), started(this->clock()), quietLimit(limit)
    {}

    std::shared_ptr<SegmentRequestCancellation> cancellation =
        std::make_shared<SegmentRequestCancellation>();
    DownloadClock clock;
    std::chrono::steady_clock::time_point started;
    std::chrono::milliseconds quietLimit;

    /// May be negative once the limit has passed.
    std::chrono::microseconds remainingQuiet() const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(quietLimit -
                                                                     (clock() - started));
    }
    void allowQuietFor(std::chrono::milliseconds limit)
    {
        quietLimit = limit;
        started = clock();
    }
    void onProgress() { started = clock(); }
};

/// Asks a video's sources in their order: a source that is not reachable is skipped, one an
/// outage pauses is skipped with "source unavailable" as the answer held, a real answer of a
/// source ends its outage, a stop ends the round, and any other failure goes on to the next
/// source; the last failure is the answer. Segment requests go under a watch that cancels one
/// making no progress for the quiet limit and answers it with a network failure. Main thread
/// only; owned by the engine, whose `alive` token and tasks it shares.
class SourceFallback
{
public:
    using SegmentFetch =
        std::function<QCoro::Task<Result<std::int64_t>>(std::shared_ptr<SegmentRequestWatch>)>;
    template <typename T>
    using SourceRequest = std::function<QCoro::Task<Result<T>>(const RemoteUrl &)>;

    SourceFallback(const SessionDownloadDependencies &deps,
                   const DownloadSourceReachability &sources, SourceOutages &outages,
                   TaskSet &tasks, std::shared_ptr<bool> alive);

    /// For `std::int64_t` (a segment's bytes) and `std::string` (a playlist).
    template <typename T>
    QCoro::Task<Result<T>> downloadWithUrlFallback(std::vector<RemoteUrl> sources,
                                                   SourceRequest<T> request);
    /// Runs the request under a watch that the session's retirement cancels too.
    QCoro::Task<Result<std::int64_t>> watchedRequest(ActiveDownloadStatePtr state,
                                                     DownloadQueueItem item, MediaSource kind,
                                                     std::string url, SegmentFetch request);

private:
    QCoro::Task<void>
    runWatchedRequest(std::shared_ptr<bool> alive, std::shared_ptr<SegmentRequestWatch> watch,
                      DownloadQueueItem item, SegmentFetch request,
                      std::shared_ptr<SharedOutcome<Result<std::int64_t>>> outcome);
    void reportStall(ActiveDownloadState &state, const DownloadQueueItem &item,
                     const RemoteUrl &source, std::chrono::seconds quiet);

    const SessionDownloadDependencies &m_deps;
    const DownloadSourceReachability &m_sources;
    SourceOutages &m_outages;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
