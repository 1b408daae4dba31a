#pragma once

#include "data/services/media_server/playback_handle_registry.h"
#include "data/services/media_server/v2/http_v2_upstream_client.h"
#include "data/services/media_server/v2/source_health_registry.h"

#include "core/async/timer_source.h"
#include "core/result/result.h"

#include <QByteArray>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class HttpCancelToken;

/// One diagnostic event of the v2 playback side ("upstream-request-failed", ...). The error text
/// is already redacted: Qt's error texts carry URLs, and signed URLs carry their grant.
struct V2PlaybackDiagnostic
{
    std::string event;
    SourceKind source = SourceKind::Local;
    std::string trackId;
    std::optional<std::string> error;

    bool operator==(const V2PlaybackDiagnostic &) const = default;
};

/// What the media server tells the v2 side about its upstreams.
struct V2UpstreamCallbacks
{
    /// The headers of one upstream request to `uri` of a source. An error fails the request.
    std::function<QCoro::Task<HttpHeaders>(PlaybackSourceDescriptor source,
                                           RegisteredPlaybackTrack track, QUrl uri)>
        requestHeaders;
    std::function<void(const V2PlaybackDiagnostic &diagnostic)> diagnostics;
    /// Whether the cloud may serve this track now (the mobile-data policy).
    std::function<bool(const VideoTrack &track)> cloudAllowed;
    /// Whether sources of a kind are enabled now (reachability).
    std::function<bool(SourceKind kind)> sourceEnabled;
};

/// One upstream answer in use. Closing it (at the latest when it goes) cancels its request,
/// leaves the set of active upstream requests and releases the connection, so a response given
/// up on any way out never keeps a transfer running.
class V2ActiveResponse
{
public:
    V2ActiveResponse(V2UpstreamResponse response, std::shared_ptr<HttpCancelToken> cancellation,
                     std::chrono::steady_clock::time_point started, std::function<void()> onClose);
    ~V2ActiveResponse();
    V2ActiveResponse(const V2ActiveResponse &) = delete;
    V2ActiveResponse &operator=(const V2ActiveResponse &) = delete;

    const V2UpstreamResponse &response() const { return m_response; }
    int statusCode() const { return m_response.statusCode; }
    const std::shared_ptr<HttpCancelToken> &cancellation() const { return m_cancellation; }
    /// Taken just before the request was sent: the total budget counts from here.
    std::chrono::steady_clock::time_point started() const { return m_started; }
    /// Idempotent.
    void close();
    bool isClosed() const { return m_closed; }

private:
    friend class V2BodyReader;
    V2UpstreamResponse m_response;
    std::shared_ptr<HttpCancelToken> m_cancellation;
    std::chrono::steady_clock::time_point m_started;
    std::function<void()> m_onClose;
    bool m_closed = false;
};

/// Reads an upstream body chunk by chunk under two budgets: no chunk for `bodyInactivity` and
/// no end within `totalRequest` from the request's start both fail with `v2FetchTimeout`. Holds
/// the response alive while it reads; main thread only.
class V2BodyReader
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    V2BodyReader(std::shared_ptr<V2ActiveResponse> response, V2FetchBudgets budgets,
                 std::shared_ptr<TimerSource> timers, Clock clock);

    /// The next chunk (at most `maxBytes`), none at the end of the body; a network failure for
    /// a transfer that broke off, `v2RequestCancelled()` once the request's cancellation fired.
    QCoro::Task<Result<std::optional<QByteArray>>> next(qint64 maxBytes = 256 * 1024);

private:
    std::shared_ptr<V2ActiveResponse> m_response;
    V2FetchBudgets m_budgets;
    std::shared_ptr<TimerSource> m_timers;
    Clock m_clock;
};

/// The v2 handler's upstream side: which sources of a track are asked and in which order, when
/// the cloud is barred by policy, the time budgets per kind, and every upstream GET made
/// cancellable (by its caller and, all at once, by an account change) and reported to the
/// source health. Main thread only; owned by the v2 handler.
class V2UpstreamSources
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// The monotonic clock and Qt timers unless others are given (tests pass virtual ones).
    V2UpstreamSources(std::shared_ptr<V2UpstreamClient> client, V2UpstreamCallbacks callbacks,
                      std::shared_ptr<TimerSource> timers = {}, Clock clock = {});
    ~V2UpstreamSources();
    V2UpstreamSources(const V2UpstreamSources &) = delete;
    V2UpstreamSources &operator=(const V2UpstreamSources &) = delete;

    /// The sources to ask, computed afresh at every call: never the cache, only enabled kinds,
    /// the cloud only for a growing track or where the policy allows it, only sources whose
    /// health allows an attempt now; recorder, then guest box, then cloud, keeping the track's
    /// order within a kind.
    std::vector<PlaybackSourceDescriptor>
    orderedSources(const RegisteredPlaybackTrack &track) const;
    /// The media server's answers behind the order, for the callers' own reports and checks.
    bool isKindEnabled(SourceKind kind) const;
    bool isCloudAllowed(const VideoTrack &track) const;
    bool isReady(const RegisteredPlaybackTrack &track, SourceKind kind) const;
    /// A finalized track with a cloud source that the policy refuses.
    bool isCloudPolicyBlocked(const RegisteredPlaybackTrack &track) const;
    /// The budgets of a kind; `cloudVodManifest` selects the cloud's archive-manifest head budget.
    /// The cache is never requested: zero budgets.
    static V2FetchBudgets budgetsFor(SourceKind kind, bool cloudVodManifest = false);
    /// The budgets of an attempt that must end `left` from now (a segment's fetch deadline): the
    /// head and the whole request get at most that long; the wait between chunks stays.
    static V2FetchBudgets cappedTo(V2FetchBudgets budgets, std::chrono::milliseconds left);

    /// One GET of `uri` at a source. None when it failed: a time-out, a transport error, a
    /// cancellation (of `parentCancellation`, or of every request by `cancelAll`) or a failing
    /// headers callback; each is reported once as "upstream-request-failed" and counts once
    /// against the source's health. Any status is a response; the caller decides.
    QCoro::Task<std::shared_ptr<V2ActiveResponse>>
    get(PlaybackSourceDescriptor source, QUrl uri, V2FetchBudgets budgets,
        RegisteredPlaybackTrack track, std::shared_ptr<HttpCancelToken> parentCancellation = {});
    /// The whole body under both body budgets; "content-length mismatch: <read> != <announced>"
    /// when the response announced another length.
    QCoro::Task<Result<QByteArray>> readComplete(std::shared_ptr<V2ActiveResponse> response,
                                                 V2FetchBudgets budgets);
    V2BodyReader bodyReader(std::shared_ptr<V2ActiveResponse> response,
                            V2FetchBudgets budgets) const;

    void recordSourceSuccess(const RegisteredPlaybackTrack &track, SourceKind kind);
    void recordSourceFailure(const RegisteredPlaybackTrack &track, SourceKind kind);
    /// Reports an event through the diagnostics callback, its error redacted.
    void report(std::string event, SourceKind kind, const std::string &trackId,
                const std::optional<Failure> &error = std::nullopt) const;

    /// Cancels every upstream request in flight (an account change).
    void cancelAll();
    void clearHealth() { m_health.clear(); }
    std::size_t activeRequests() const { return m_active->size(); }

private:
    using ActiveSet = std::set<std::shared_ptr<HttpCancelToken>>;

    std::shared_ptr<V2UpstreamClient> m_client;
    V2UpstreamCallbacks m_callbacks;
    std::shared_ptr<TimerSource> m_timers;
    Clock m_clock;
    SourceHealthRegistry m_health;
    /// Shared with the responses, which leave it when they close after the sources are gone.
    std::shared_ptr<ActiveSet> m_active = std::make_shared<ActiveSet>();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
