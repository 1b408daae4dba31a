/*
 * Picks the upstream sources a track may be fetched from, sends cancellable GETs to them and reads
 * the bodies under time budgets. A caller takes the ordered sources, runs `get` on one of them,
 * then pulls the body through a reader or `readComplete`. One cancel token per request ties these
 * stages together: it joins the shared active set before the request headers are asked for and
 * leaves when the request fails, its response closes or `cancelAll` empties the set. `get` records
 * failures in the source health itself, while a success is left to the caller to record.
 */
#include "data/services/media_server/v2/v2_upstream_sources.h"

#include "data/services/remote/http_client.h"

#include "core/async/shared_outcome.h"
#include "core/log/zavro_logger.h"

#include <QNetworkReply>
#include <QObject>
#include <QScopeGuard>

#include <algorithm>

namespace zavro {

namespace {

using namespace std::chrono_literals;
using Wake = SharedOutcome<int>;

// `DataOrEnd` just sends the read loop round to look at the reply again, which is why a
// cancellation uses it too; the other two end the read with a time-out.
enum WakeReason { DataOrEnd = 0, Inactive = 1, TotalSpent = 2 };

/// A manifest is read whole into memory; a longer body is no playlist of ours (a day of
/// one-second segments is a few megabytes).
constexpr qsizetype maxCompleteBodyBytes = 32 * 1024 * 1024;

int rankOf(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Local: return 0;
    case SourceKind::Recorder: return 1;
    case SourceKind::GuestBox: return 2;
    case SourceKind::Cloud: return 3;
    }
    // Reached by a value outside the enumerators, which sorts behind the cloud.
    return 4;
}

} // namespace

V2ActiveResponse::V2ActiveResponse(V2UpstreamResponse response,
                                   std::shared_ptr<HttpCancelToken> cancellation,
                                   std::chrono::steady_clock::time_point started,
                                   std::function<void()> onClose)
    : m_response(std::move(response)), m_cancellation(std::move(cancellation)), m_started(started),
      m_onClose(std::move(onClose))
{}

V2ActiveResponse::~V2ActiveResponse()
{
    close();
}

void V2ActiveResponse::close()
{
    if (m_closed)
        return;
    // Set before anything is called, because cancelling runs callbacks that may come back into
    // `close`.
    m_closed = true;
    m_cancellation->cancel();
    if (m_onClose)
        std::exchange(m_onClose, nullptr)();
    if (m_response.cancel)
        m_response.cancel();
}

V2BodyReader::V2BodyReader(std::shared_ptr<V2ActiveResponse> response, V2FetchBudgets budgets,
                           std::shared_ptr<TimerSource> timers, Clock clock)
    : m_response(std::move(response)), m_budgets(budgets), m_timers(std::move(timers)),
      m_clock(std::move(clock))
{}

// Each round checks cancellation, buffered bytes, the end and the budget, in that order, and
// suspends only when none of them settles the read.
QCoro::Task<Result<std::optional<QByteArray>>> V2BodyReader::next(qint64 maxBytes)
{
    // After a suspension the coroutine works on these copies and not on the members, so the reader
    // itself may go while a read waits. The response copy also keeps `reply` alive.
    const auto response = m_response;
    const auto budgets = m_budgets;
    const auto timers = m_timers;
    const auto clock = m_clock;
    QNetworkReply *reply = response->m_response.body.get();
    if (!reply)
        co_return Failure::network("Upstream response has no body");
    // One slot for every wait of this read; its callback leaves the token when the read ends.
    auto slot = std::make_shared<std::weak_ptr<Wake>>();
    const auto cancellation = response->m_cancellation;
    const int callback = cancellation->onCancel([weak = std::weak_ptr<std::weak_ptr<Wake>>(slot)] {
        if (const auto current = weak.lock())
            if (const auto wake = current->lock())
                wake->complete(DataOrEnd);
    });
    const auto forget =
        qScopeGuard([cancellation, callback] { cancellation->removeCallback(callback); });
    while (true) {
        if (response->m_cancellation->isCancelled() || response->isClosed())
            co_return v2RequestCancelled();
        // Buffered bytes go out before the end and error checks, so the tail of a finished reply
        // is still delivered. The floor of 1 matters: reading 0 bytes would hand back empty chunks
        // without ever advancing.
        if (reply->bytesAvailable() > 0)
            co_return std::optional<QByteArray>(reply->read(std::max<qint64>(1, maxBytes)));
        if (reply->isFinished()) {
            if (reply->error() != QNetworkReply::NoError) {
                // Qt's error texts carry the URL, and with it a signed query: only the code.
                co_return Failure::network("Upstream body broke off with transport error " +
                                           std::to_string(static_cast<int>(reply->error())));
            }
            // An empty optional marks the end of the body.
            co_return std::optional<QByteArray>{};
        }
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock() - response->started());
        // The time spent waiting for the head and between two reads counts here too. With a total
        // of 120 s and 119.5 s gone, 500 ms are left, so the total timer fires before a 5 s
        // inactivity timer.
        const auto left = budgets.totalRequest - spent;
        if (left <= 0ms)
            co_return v2FetchTimeout(V2FetchTimeoutReason::TotalRequest, budgets.totalRequest);

        // A new wake per round: a late signal of an earlier round completes the old one and cannot
        // end this wait.
        auto wake = std::make_shared<Wake>();
        *slot = wake;
        // Goes at the end of the round and takes both connections with it, so they don't pile up
        // on the reply over a long body.
        QObject context;
        QObject::connect(reply, &QIODevice::readyRead, &context,
                         [wake] { wake->complete(DataOrEnd); });
        QObject::connect(reply, &QNetworkReply::finished, &context,
                         [wake] { wake->complete(DataOrEnd); });
        auto idle = timers->createTimer([wake] { wake->complete(Inactive); });
        // Started anew for each wait, so it measures one gap without data; time the caller takes
        // between reads is not held against the source.
        idle->start(budgets.bodyInactivity);
        auto total = timers->createTimer([wake] { wake->complete(TotalSpent); });
        total->start(left);
        const int reason = co_await Wake::wait(wake);
        if (reason == Inactive)
            co_return v2FetchTimeout(V2FetchTimeoutReason::BodyInactivity, budgets.bodyInactivity);
        if (reason == TotalSpent)
            co_return v2FetchTimeout(V2FetchTimeoutReason::TotalRequest, budgets.totalRequest);
    }
}

// The health registry is built from the member `m_clock`, as the parameter is already moved from;
// `m_clock` must therefore stay declared before `m_health`.
V2UpstreamSources::V2UpstreamSources(std::shared_ptr<V2UpstreamClient> client,
                                     V2UpstreamCallbacks callbacks,
                                     std::shared_ptr<TimerSource> timers, Clock clock)
    : m_client(std::move(client)), m_callbacks(std::move(callbacks)),
      m_timers(timers ? std::move(timers) : qtTimerSource()),
      m_clock(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }),
      m_health(m_clock)
{}

V2UpstreamSources::~V2UpstreamSources()
{
    *m_alive = false;
    // Comes after the alive flag is cleared: a `get` resumed by the cancelling sees the flag and
    // returns without touching members.
    cancelAll();
}

std::vector<PlaybackSourceDescriptor>
V2UpstreamSources::orderedSources(const RegisteredPlaybackTrack &track) const
{
    std::vector<PlaybackSourceDescriptor> kept;
    for (const auto &source : track.track.sources) {
        if (source.kind == SourceKind::Local)
            continue;
        if (!isKindEnabled(source.kind))
            continue;
        if (source.kind == SourceKind::Cloud && track.track.lifecycle != TrackLifecycle::Growing &&
            !isCloudAllowed(track.track))
            continue;
        if (!isReady(track, source.kind))
            continue;
        kept.push_back(source);
    }
    // Cloud, guest box A, recorder, guest box B becomes recorder, guest box A, guest box B, cloud.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return rankOf(a.kind) < rankOf(b.kind); });
    return kept;
}

bool V2UpstreamSources::isKindEnabled(SourceKind kind) const
{
    // Without a callback every kind counts as enabled; `isCloudAllowed` likewise allows the cloud.
    return !m_callbacks.sourceEnabled || m_callbacks.sourceEnabled(kind);
}

bool V2UpstreamSources::isCloudAllowed(const VideoTrack &track) const
{
    return !m_callbacks.cloudAllowed || m_callbacks.cloudAllowed(track);
}

bool V2UpstreamSources::isReady(const RegisteredPlaybackTrack &track, SourceKind kind) const
{
    // The same four keys are passed when a success or failure is recorded; they must agree, or an
    // attempt is judged by another record.
    return m_health.shouldAttempt(track.accountEpoch, track.ownerUserId, kind, track.track.trackId);
}

bool V2UpstreamSources::isCloudPolicyBlocked(const RegisteredPlaybackTrack &track) const
{
    if (track.track.lifecycle != TrackLifecycle::Finalized)
        return false;
    const bool hasCloud = std::any_of(track.track.sources.begin(), track.track.sources.end(),
                                      [](const auto &s) { return s.kind == SourceKind::Cloud; });
    // Says nothing about the other sources: it is true even when a recorder could still serve the
    // track.
    return hasCloud && !isCloudAllowed(track.track);
}

V2FetchBudgets V2UpstreamSources::budgetsFor(SourceKind kind, bool cloudVodManifest)
{
    switch (kind) {
    case SourceKind::Recorder:
    case SourceKind::GuestBox: return {900ms, 5s, 120s};
    // The archive manifest must come quickly: without it the gateway's preflight falls back to
    // the offline view, which it can only do while the player still waits.
    case SourceKind::Cloud:
        // The flag changes the head budget alone, 500 ms instead of 8 s, and has no effect on the
        // other kinds.
        return cloudVodManifest ? V2FetchBudgets{500ms, 30s, 300s} : V2FetchBudgets{8s, 30s, 300s};
    case SourceKind::Local: return {};
    }
    return {};
}

V2FetchBudgets V2UpstreamSources::cappedTo(V2FetchBudgets budgets, std::chrono::milliseconds left)
{
    // A deadline already past gives zero budgets, not negative ones. With 2 s left, a cloud
    // segment's 8 s head and 300 s total both become 2 s.
    left = std::max(left, 0ms);
    budgets.responseHeader = std::min(budgets.responseHeader, left);
    budgets.totalRequest = std::min(budgets.totalRequest, left);
    return budgets;
}

QCoro::Task<std::shared_ptr<V2ActiveResponse>>
V2UpstreamSources::get(PlaybackSourceDescriptor source, QUrl uri, V2FetchBudgets budgets,
                       RegisteredPlaybackTrack track,
                       std::shared_ptr<HttpCancelToken> parentCancellation)
{
    // Both are copied because the sources may be destroyed during a wait; after each `co_await`
    // the flag is checked before a member is used.
    const auto alive = m_alive;
    const auto active = m_active;
    auto cancellation = std::make_shared<HttpCancelToken>();
    // Cancellation runs one way: the parent cancels this request, but closing this response leaves
    // the parent and its other requests alone. The weak pointer keeps a long-lived parent from
    // holding finished tokens.
    if (parentCancellation) {
        parentCancellation->onCancel([weak = std::weak_ptr(cancellation)] {
            if (const auto own = weak.lock())
                own->cancel();
        });
    }
    // Entered before the headers are awaited, so `cancelAll` also reaches a request that has not
    // been sent yet.
    active->insert(cancellation);

    auto started = m_clock();
    std::optional<Result<V2UpstreamResponse>> outcome;
    try {
        HttpHeaders headers;
        if (m_callbacks.requestHeaders) {
            auto pending = m_callbacks.requestHeaders(source, track, uri);
            headers = co_await std::move(pending);
        }
        if (!*alive)
            co_return std::shared_ptr<V2ActiveResponse>{};
        if (cancellation->isCancelled()) {
            outcome.emplace(v2RequestCancelled());
        } else {
            // Taken again, so time spent getting the headers does not eat into the total budget.
            started = m_clock();
            auto request = m_client->get(budgets, cancellation, std::move(headers), uri);
            outcome.emplace(co_await std::move(request));
        }
    } catch (...) {
        // A throwing headers callback or client ends up on the same failure path as a transport
        // error.
        outcome.emplace(failureFromException(std::current_exception()));
    }
    if (!*alive)
        co_return std::shared_ptr<V2ActiveResponse>{};
    // The answer can arrive although the token has fired. No `V2ActiveResponse` owns it yet, so
    // its transfer is stopped here by hand.
    if (outcome->ok() && cancellation->isCancelled()) {
        if (outcome->value().cancel)
            outcome->value().cancel();
        outcome.emplace(v2RequestCancelled());
    }
    if (!outcome->ok()) {
        active->erase(cancellation);
        report("upstream-request-failed", source.kind, track.track.trackId, outcome->failure());
        recordSourceFailure(track, source.kind);
        co_return std::shared_ptr<V2ActiveResponse>{};
    }
    auto onClose = [weak = std::weak_ptr<ActiveSet>(active), cancellation] {
        if (const auto set = weak.lock())
            set->erase(cancellation);
    };
    co_return std::make_shared<V2ActiveResponse>(std::move(*outcome).value(), cancellation, started,
                                                 std::move(onClose));
}

V2BodyReader V2UpstreamSources::bodyReader(std::shared_ptr<V2ActiveResponse> response,
                                           V2FetchBudgets budgets) const
{
    return V2BodyReader(std::move(response), budgets, m_timers, m_clock);
}

QCoro::Task<Result<QByteArray>>
V2UpstreamSources::readComplete(std::shared_ptr<V2ActiveResponse> response, V2FetchBudgets budgets)
{
    // The reader is made before the first suspension, and no member is used after it.
    auto reader = bodyReader(response, budgets);
    QByteArray body;
    while (true) {
        auto chunk = co_await reader.next();
        if (!chunk.ok())
            co_return chunk.failure();
        if (!*chunk)
            break;
        // Tested before appending, so the buffer never grows past the limit; a body of exactly
        // 33554432 bytes still passes.
        if (body.size() + chunk->value().size() > maxCompleteBodyBytes)
            co_return Failure::decoding("Upstream body exceeds " +
                                        std::to_string(maxCompleteBodyBytes) + " bytes");
        body += chunk->value();
    }
    const auto announced = response->response().contentLength;
    // Catches a transfer that ended without an error but short, such as 900 bytes of an announced
    // 1000. Without an announced length there is nothing to compare.
    if (announced && *announced != body.size()) {
        co_return Failure::network("content-length mismatch: " + std::to_string(body.size()) +
                                   " != " + std::to_string(*announced));
    }
    co_return body;
}

void V2UpstreamSources::recordSourceSuccess(const RegisteredPlaybackTrack &track, SourceKind kind)
{
    m_health.recordSuccess(track.accountEpoch, track.ownerUserId, kind, track.track.trackId);
}

void V2UpstreamSources::recordSourceFailure(const RegisteredPlaybackTrack &track, SourceKind kind)
{
    m_health.recordFailure(track.accountEpoch, track.ownerUserId, kind, track.track.trackId);
}

void V2UpstreamSources::report(std::string event, SourceKind kind, const std::string &trackId,
                               const std::optional<Failure> &error) const
{
    if (!m_callbacks.diagnostics)
        return;
    V2PlaybackDiagnostic diagnostic{std::move(event), kind, trackId, std::nullopt};
    if (error)
        diagnostic.error = ZavroLogger::redact(error->toString());
    m_callbacks.diagnostics(diagnostic);
}

void V2UpstreamSources::cancelAll()
{
    // Cancelling runs callbacks that may close responses, which leave the set.
    const auto taken = std::exchange(*m_active, {});
    // The local set keeps each token alive through the loop. A request begun by one of the
    // callbacks joins the new set and is not cancelled here.
    for (const auto &cancellation : taken)
        cancellation->cancel();
}

} // namespace zavro
