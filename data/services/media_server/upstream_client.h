#pragma once

#include "data/services/media_server/media_http.h"

#include "core/async/timer_source.h"

#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <QNetworkReply>

class QNetworkAccessManager;

namespace zavro {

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
    std::string text;
};

using UpstreamOutcome = std::variant<UpstreamHead, UpstreamFailure>;

/// One HTTP client for every upstream fetch of the media server: every status is a response,
/// redirects are followed by hand so that credentials never cross to another origin, every
/// request has a 10 s transfer time-out. Main thread only.
class UpstreamClient
{
public:
    static constexpr auto transferTimeout = std::chrono::seconds{10};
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
    int m_requests = 0;
};

/// Waits on a timer of the source; the caller guards what it touches afterwards.
QCoro::Task<> sleepFor(std::shared_ptr<TimerSource> timers, std::chrono::milliseconds delay);

} // namespace zavro
