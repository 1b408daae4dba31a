#pragma once

#include "data/services/media_server/media_http.h"

#include "core/async/timer_source.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkReply;

namespace zavro {

class HttpCancelToken;
class UpstreamClient;

/// The failure of a cancelled lease and of an upstream request asked for after its cancellation
/// fired; holders turn it into their own answer (a 503 for the player).
Failure v2RequestCancelled();
bool isV2RequestCancelled(const Failure &failure);

/// The time one upstream request of the v2 handler may take: until its head, between two body
/// chunks, and in all.
struct V2FetchBudgets
{
    std::chrono::milliseconds responseHeader{0};
    std::chrono::milliseconds bodyInactivity{0};
    std::chrono::milliseconds totalRequest{0};
};

enum class V2FetchTimeoutReason { ResponseHeader, BodyInactivity, TotalRequest };
/// "responseHeader", "bodyInactivity", "totalRequest".
const char *memberName(V2FetchTimeoutReason reason);
/// The failure of a budget run out; its message is "V2FetchTimeout(<reason>, <h>:<mm>:<ss>.
/// <microseconds>)", e.g. "V2FetchTimeout(responseHeader, 0:00:00.900000)".
Failure v2FetchTimeout(V2FetchTimeoutReason reason, std::chrono::microseconds budget);
bool isV2FetchTimeout(const Failure &failure);

/// An upstream answer whose head has arrived. Every status is an answer, never a failure.
struct V2UpstreamResponse
{
    V2UpstreamResponse();
    ~V2UpstreamResponse();
    V2UpstreamResponse(V2UpstreamResponse &&) noexcept;
    V2UpstreamResponse &operator=(V2UpstreamResponse &&) noexcept;

    /// 0 when the transport gave none.
    int statusCode = 0;
    /// "content-length" as a decimal integer; none when absent or not a number.
    std::optional<std::int64_t> contentLength;
    /// The body as it arrives.
    std::unique_ptr<QNetworkReply> body;
    /// Releases the response and its connection ("consumer released").
    std::function<void()> cancel;
};

/// The v2 handler's way to its upstreams: one GET as a byte stream.
class V2UpstreamClient
{
public:
    virtual ~V2UpstreamClient() = default;
    /// Enforces only the response-header budget (the handler watches the body's two). Fails with
    /// `v2RequestCancelled()` when `cancellation` fired before or during the request,
    /// `v2FetchTimeout` when the head is late (the request is aborted), or a network failure of
    /// the transport; an HTTP status is never a failure.
    virtual QCoro::Task<Result<V2UpstreamResponse>>
    get(V2FetchBudgets budgets, std::shared_ptr<HttpCancelToken> cancellation, HttpHeaders headers,
        QUrl uri) = 0;
};

/// `V2UpstreamClient` over the media server's `UpstreamClient`: no redirect is followed (a 3xx
/// is an answer), and a transfer that stays silent for 30 s is aborted. Main thread only.
class HttpV2UpstreamClient final : public V2UpstreamClient
{
public:
    static constexpr auto receiveTimeout = std::chrono::seconds{30};
    static constexpr auto connectTimeout = std::chrono::seconds{8};

    /// Over a client of its own, on Qt timers unless others are given.
    explicit HttpV2UpstreamClient(std::shared_ptr<TimerSource> timers = {});
    /// Over the media server's client, shared with its legacy proxy.
    explicit HttpV2UpstreamClient(std::shared_ptr<UpstreamClient> client);
    ~HttpV2UpstreamClient() override;

    QCoro::Task<Result<V2UpstreamResponse>> get(V2FetchBudgets budgets,
                                                std::shared_ptr<HttpCancelToken> cancellation,
                                                HttpHeaders headers, QUrl uri) override;

private:
    std::shared_ptr<UpstreamClient> m_client;
};

} // namespace zavro
