/*
 * Gets a value from the first of several remote sources that delivers it, and keeps a silent
 * segment request from blocking that search. The fallback loop skips unreachable and paused
 * sources, and what it learns from an answer goes to the outage bookkeeping that later calls
 * consult. A watched request races a quiet timer through a shared outcome, so a stall ends as a
 * network failure and the loop can move on. Coroutines copy m_alive before suspending, because the
 * engine may be gone when they resume.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"

#include <QUrl>

#include <algorithm>

namespace zavro {

namespace {

std::string sourceName(MediaSource source)
{
    return mediaSourceName(source);
}

} // namespace

// Reduces a URL to lower-case scheme and host, plus the port if the text names one; path and query
// are dropped. HTTPS with host Nas and port 8443 gives https, nas and 8443. Other schemes, an
// empty host or text that fails strict parsing give nullopt.
std::optional<std::string> SessionDownloadEngine::originOf(const std::string &text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const auto scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return std::nullopt;
    auto origin = scheme + "://" + url.host().toLower();
    if (url.port() != -1)
        origin += ":" + QString::number(url.port());
    return origin.toStdString();
}

bool SessionDownloadEngine::isSourceConnected(MediaSource source) const
{
    return source == MediaSource::Recorder ? m_recorderConnected : m_serverSourceReachable;
}

// Needs the connection flag and a matching origin. The match is by text, so m_recorderOrigin and
// the cloudOrigins entries must have the form originOf produces.
bool SessionDownloadEngine::isSourceReachable(const RemoteUrl &source) const
{
    if (!isSourceConnected(source.source))
        return false;
    const auto origin = originOf(source.url);
    if (!origin)
        return false;
    if (source.source == MediaSource::Recorder)
        return m_recorderOrigin && *origin == *m_recorderOrigin;
    return std::find(m_deps.cloudOrigins.begin(), m_deps.cloudOrigins.end(), *origin) !=
           m_deps.cloudOrigins.end();
}

bool SessionDownloadEngine::isAnySourceAvailable(const std::vector<RemoteUrl> &sources) const
{
    for (const auto &source : sources)
        if (isSourceReachable(source))
            return true;
    return false;
}

// Returns the first success, otherwise the last failure of a source that was asked. A pause is
// held only while nothing else is: recorder paused and server NotFound gives NotFound, and so does
// the reverse order.
template <typename T>
QCoro::Task<Result<T>>
SessionDownloadEngine::downloadWithUrlFallback(std::vector<RemoteUrl> sources,
                                               SourceRequest<T> request)
{
    auto alive = m_alive;
    std::optional<Result<T>> held;
    for (const auto &source : sources) {
        if (!isSourceReachable(source))
            continue;
        if (isSourcePaused(source.source)) {
            if (!held)
                held.emplace(Failure::sourceUnavailable(
                    std::nullopt, sourceName(source.source) + " source unavailable, next try in " +
                                      std::to_string(remainingSourcePause(source.source).count()) +
                                      " ms"));
            continue;
        }
        const auto requestedAt = m_deps.clock();
        // After a pause an open outage lets exactly one request through: the probe.
        const bool probe = m_outageBackoffs.at(source.source).outageStartedAt().has_value();
        // The mark covers just the time the request is in flight, so the exception path has to
        // remove it as well as the normal one.
        if (probe)
            m_probingSources.insert(source.source);
        std::optional<Result<T>> answered;
        try {
            auto requesting = request(source);
            answered.emplace(co_await std::move(requesting));
        } catch (...) {
            if (*alive && probe)
                m_probingSources.erase(source.source);
            throw;
        }
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        if (probe)
            m_probingSources.erase(source.source);
        auto result = std::move(*answered);
        if (result) {
            endSourceOutage(source.source, "answered", requestedAt);
            co_return result;
        }
        const auto failure = result.failure();
        // These answers end an outage, yet the loop still goes on: a segment the recorder lacks
        // may exist on the server.
        switch (failure.kind()) {
        case FailureKind::Decoding:
        case FailureKind::PermissionDenied:
        case FailureKind::RateLimited:
        case FailureKind::Unauthorized:
        case FailureKind::NotFound:
            // Any of these is a real answer: the source is up.
            endSourceOutage(source.source, "answered", requestedAt);
            break;
        // A stop is final; any other failure leaves the next source to try.
        case FailureKind::Cancelled: co_return result;
        case FailureKind::SourceUnavailable: onSourceOutage(source.source, failure); break;
        default: break;
        }
        m_log.info("URL fallback: " + sourceName(source.source) + " source failed (" +
                   failure.kindName() + "), trying next");
        held.emplace(std::move(result));
    }
    if (held)
        co_return std::move(*held);
    // Reached when the list was empty or no source passed isSourceReachable; a paused source would
    // have left a held failure.
    co_return Failure::network("No reachable source available");
}

// The template body lives in this .cpp, so a call from another file links only for the types
// instantiated here. A new T needs its own entry.
template QCoro::Task<Result<std::int64_t>>
    SessionDownloadEngine::downloadWithUrlFallback<std::int64_t>(std::vector<RemoteUrl>,
                                                                 SourceRequest<std::int64_t>);
template QCoro::Task<Result<std::string>>
    SessionDownloadEngine::downloadWithUrlFallback<std::string>(std::vector<RemoteUrl>,
                                                                SourceRequest<std::string>);

// Three parties may settle the outcome: the request, the quiet timer and the cancellation. The
// first one decides the result, and later completions change nothing.
QCoro::Task<Result<std::int64_t>>
SessionDownloadEngine::watchedRequest(StatePtr statePtr, DownloadQueueItem item, MediaSource kind,
                                      std::string url, SegmentFetch request)
{
    auto &state = *statePtr;
    const RemoteUrl source{url, kind};
    using Outcome = SharedOutcome<Result<std::int64_t>>;
    auto alive = m_alive;
    auto watch = std::make_shared<RequestWatch>(m_deps.clock, m_deps.timing.quietLimit);
    auto outcome = std::make_shared<Outcome>();
    const auto cancellation = watch->cancellation;
    state.activeCancellations.insert(cancellation);
    // The callback belongs to the cancellation, so it holds it weakly; a strong pointer would make
    // the two keep each other alive.
    cancellation->onCancel([outcome, weak = std::weak_ptr(cancellation)] {
        const auto live = weak.lock();
        outcome->complete(
            Failure::cancelled(live && live->reason() ? *live->reason() : "cancelled"));
    });

    // The callback has to restart the very timer it is being created for, so it reaches it through
    // this slot, filled after creation and emptied once the wait is over.
    auto timerSlot = std::make_shared<OneShotTimer *>(nullptr);
    auto check = m_deps.timers->createTimer([this, alive, outcome, weakWatch = std::weak_ptr(watch),
                                             timerSlot, statePtr, item, source] {
        const auto watch = weakWatch.lock();
        if (!*alive || outcome->isDone() || !watch || !*timerSlot)
            return;
        // Progress does not restart the timer; the callback re-arms it for what is left. With a 30
        // s limit and the last progress at 20 s, the check at 30 s finds 20 s remaining and looks
        // again at 50 s.
        const auto remaining = watch->remainingQuiet();
        // Rounding up turns 400 µs into 1 ms; rounding down would give 0 ms and fire again at
        // once.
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

    // The request runs as its own task and this coroutine waits on the outcome, so a request slow
    // to react to its cancellation cannot hold up the fallback.
    m_tasks.start(runWatchedRequest(alive, watch, item, std::move(request), outcome));
    auto waiting = Outcome::wait(outcome);
    auto result = co_await std::move(waiting);
    *timerSlot = nullptr;
    check->stop();
    if (*alive)
        state.activeCancellations.erase(cancellation);
    co_return result;
}

// Takes its arguments by value because it can outlive watchedRequest after a stall. An exception
// must also settle the outcome, or the waiter would sit there until the quiet timer ended it.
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
    // One warning per download state; further stalls are logged at info level.
    if (!state.stallReported) {
        state.stallReported = true;
        m_log.warning("Download of session " + state.sessionId + " stalled: " + text);
        return;
    }
    m_log.info(text);
}

// Yields an absolute URL or a bare file name to ask the source for. The segment's own URL wins,
// then the name for a non-server source, then the known cloud URLs, and last a newly fetched cloud
// playlist.
QCoro::Task<Result<std::string>>
SessionDownloadEngine::segmentReference(StatePtr state, DownloadQueueItem item, RemoteUrl source)
{
    if (item.segment.remoteUrl) {
        std::string absolute = *item.segment.remoteUrl;
        co_return absolute;
    }
    std::string filename = item.segment.filename;
    if (source.source != MediaSource::Server)
        co_return filename;
    // An empty map means the cloud playlist names its segments relatively: ask by name.
    const auto lookup = [&]() -> std::optional<std::string> {
        // No entry for the media and a name missing from a filled map both give nullopt, which
        // leads to the fetch below.
        const auto urls = state->cloudSegmentUrlsByMedia.find(item.mediaId);
        if (urls == state->cloudSegmentUrlsByMedia.end())
            return std::nullopt;
        if (urls->second.empty())
            return filename;
        const auto url = urls->second.find(filename);
        if (url == urls->second.end())
            return std::nullopt;
        return url->second;
    };
    if (auto known = lookup()) {
        std::string reference = *known;
        co_return reference;
    }
    // A growing recording's cloud copy gains segments: a name missing from the map fetches the
    // cloud playlist again.
    auto fetching = cloudManifest(state, item.mediaId, source);
    auto manifest = co_await std::move(fetching);
    if (!manifest) {
        Failure failure = manifest.failure();
        co_return failure;
    }
    // Looked up anew, because runCloudManifest replaces the map before it wakes this coroutine.
    const auto urls = state->cloudSegmentUrlsByMedia.find(item.mediaId);
    if (urls == state->cloudSegmentUrlsByMedia.end() || urls->second.empty())
        co_return filename;
    if (const auto url = urls->second.find(filename); url != urls->second.end()) {
        std::string reference = url->second;
        co_return reference;
    }
    const auto text = "Segment " + filename + " is not in the cloud copy";
    // With an end tag the list is complete and the absence definite, hence NotFound. An open
    // playlist may still gain the segment, hence a network failure.
    if (manifest->hasEndTag) {
        Failure missing = Failure::notFound(text);
        co_return missing;
    }
    Failure notYet = Failure::network(text + " yet");
    co_return notYet;
}

} // namespace zavro
