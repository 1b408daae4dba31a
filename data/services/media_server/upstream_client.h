#pragma once

#include "data/services/media_server/media_http.h"

#include "core/async/timer_source.h"

#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QNetworkReply>

class QNetworkAccessManager;

namespace zavro {

class HttpCancelToken;

/// A failure of the connection or the protocol, not an HTTP status the server answered.
bool isTransportError(QNetworkReply::NetworkError error);

struct UpstreamRequest
{
    QUrl url;
    HttpHeaders headers;
    /// The Authorization value and the one origin it may go to; every other origin, also one a
    /// redirect leads to, gets the request without it.
    std::optional<std::pair<std::string, std::string>> authorization;
    /// Bounds the wait for the response head; the body streams on without it.
    std::optional<std::chrono::milliseconds> headBudget;
    int maxRedirects = 3;
    /// A connection that is not up this long after it began is given up; Qt 6.4 has no such
    /// setting, so a timer runs from the socket's start of connecting until the request is out.
    /// A request on a connection kept open from an earlier one has no connect phase.
    std::chrono::milliseconds connectTimeout{std::chrono::seconds{3}};
    /// A transfer that stays silent this long is aborted.
    std::chrono::milliseconds silenceTimeout{std::chrono::seconds{10}};
    /// Aborts the request when it fires: before it is sent, while the head is awaited, and also
    /// a body already handed out, which then reads as aborted.
    std::shared_ptr<HttpCancelToken> cancel;
};

/// A response whose head has arrived; the body is still being read from `reply`.
struct UpstreamHead
{
    int status = 0;
    HttpHeaders headers;
    std::unique_ptr<QNetworkReply> reply;
};

struct UpstreamFailure
{
    /// The head budget ran out (the request was aborted).
    bool budgetExceeded = false;
    /// The request's cancel token fired, or the client went, before the head arrived.
    bool cancelled = false;
    /// The transport's error; its text carries the URL and with it any signed query.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    std::string text;
    /// The connection did not come up within the connect time-out (the request was aborted).
    bool connectTimedOut = false;
};

using UpstreamOutcome = std::variant<UpstreamHead, UpstreamFailure>;

/// One HTTP client for every upstream fetch of the media server, legacy proxy and v2 handler
/// alike: every status is a response, redirects are followed by hand so that credentials never
/// cross to another origin, every request has a silence time-out. Main thread only; lives as long
/// as the media server. Destroying it aborts every request it started: a fetch still waiting for
/// its head then ends as cancelled, and a body already handed out reads as aborted.
class UpstreamClient
{
public:
    /// A playlist larger than this is not a playlist.
    static constexpr qint64 maxTextBytes = 8 * 1024 * 1024;

    explicit UpstreamClient(std::shared_ptr<TimerSource> timers);
    ~UpstreamClient();

    QCoro::Task<UpstreamOutcome> fetch(UpstreamRequest request);
    /// The whole body of a fetched head as text, bounded by maxTextBytes; none on a transport
    /// error or an oversized body.
    static QCoro::Task<std::optional<std::string>> readText(std::unique_ptr<QNetworkReply> reply);

    /// Requests started, for tests and diagnostics.
    int requestCount() const { return m_requests; }

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<TimerSource> m_timers;
    /// The replies started and not yet deleted by their holders.
    std::vector<QPointer<QNetworkReply>> m_started;
    int m_requests = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/// Waits on a timer of the source; the caller guards what it touches afterwards.
QCoro::Task<> sleepFor(std::shared_ptr<TimerSource> timers, std::chrono::milliseconds delay);

} // namespace zavro
