#pragma once

#include "core/result/result.h"
#include "data/services/http_headers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class QNetworkAccessManager;

namespace zavro {

class TimerSource;

enum class HttpMethod { Get, Post, Put, Patch, Delete, Head };
/// "GET", "POST", ...
const char *httpMethodName(HttpMethod method);

/// `text` read as an encoded URL in strict mode: a URL that is not valid for anything else, so an
/// address with spaces or stray characters is refused rather than repaired.
QUrl strictUrl(const std::string &text);

/// How long each phase of one exchange may take. A phase without a value has no limit.
struct HttpTimeouts
{
    /// From the start until the request is on the wire (connection and TLS included).
    std::optional<std::chrono::milliseconds> connect;
    /// Writing the request body once its first bytes have gone out.
    std::optional<std::chrono::milliseconds> send;
    /// From the request sent until the answer is complete, restarted by every answer byte that
    /// arrives: a stalled answer ends, a long one that keeps flowing does not. A request without
    /// body starts this wait with the request itself.
    std::optional<std::chrono::milliseconds> receive;
    /// From the start until the whole answer is in, however steadily it trickles. Not for an
    /// answer streamed into a sink: a large download may take long, so it has `minimumRate`.
    std::optional<std::chrono::milliseconds> total;
    /// A streamed answer that brings fewer than `bytes` within any `window` ends.
    struct Rate
    {
        std::int64_t bytes = 0;
        std::chrono::milliseconds window{0};
        bool operator==(const Rate &) const = default;
    };
    std::optional<Rate> minimumRate;

    bool operator==(const HttpTimeouts &) const = default;
};

/// Stops a request in flight; the request then ends with a `cancel` error. One token may stop
/// several requests. Main thread only.
class HttpCancelToken
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    /// Called once on cancel (at once when already cancelled); the id removes it again.
    int onCancel(std::function<void()> callback);
    void removeCallback(int id);

private:
    bool m_cancelled = false;
    int m_nextId = 0;
    std::map<int, std::function<void()>> m_callbacks;
};

/// One request as the interceptors see it, before it is sent.
struct HttpRequest
{
    HttpMethod method = HttpMethod::Get;
    /// An absolute URL, or a path ("/api/...") under the client's base URL.
    std::string url;
    /// The client's default headers with the request's own merged over them.
    HttpHeaders headers;
    QByteArray body;
    /// The client's timeouts with the request's own set over them.
    HttpTimeouts timeouts;
    /// Values that travel with the request through the interceptors (a stopwatch, a tag).
    std::map<std::string, std::any> extras;
    std::shared_ptr<HttpCancelToken> cancelToken;
    /// Takes a successful answer's body chunk by chunk as it arrives, so a large body never sits
    /// whole in memory (the answer's `body` then stays empty and the body size cap does not
    /// apply); answering false ends the exchange as an `unknown` error. Error answers keep
    /// their body as usual.
    std::function<bool(const QByteArray &chunk)> bodySink;
};

/// A complete answer.
struct HttpResponse
{
    int status = 0;
    std::string statusText;
    /// Names lower-cased, in arrival order.
    HttpHeaders headers;
    QByteArray body;

    std::optional<std::string> header(std::string_view name) const
    {
        return headerValue(headers, name);
    }
};

/// What went wrong with an exchange, as the REST layer and the failure mapping tell them apart.
enum class TransportErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    /// An answer arrived with a status outside 200 to 299 (redirects included: none is followed).
    badResponse,
    cancel,
    connectionError,
    unknown,
};
const char *transportErrorKindName(TransportErrorKind kind);

/// The layer underneath an error, where the mapping asks for it.
enum class TransportCause { none, socket, httpProtocol, other };

struct HttpError
{
    TransportErrorKind kind = TransportErrorKind::unknown;
    HttpRequest request;
    /// The answer, when one arrived.
    std::optional<HttpResponse> response;
    std::optional<std::string> message;
    TransportCause cause = TransportCause::none;
    /// The answer's body passed the client's `maxBodyBytes` and was cut there.
    bool bodyTooLarge = false;

    /// "HttpError [receiveTimeout]: message (GET https://...)"; the URL is redacted.
    std::string toString() const;
};

using HttpOutcome = std::variant<HttpResponse, HttpError>;

/// Hooks of every exchange of a client, run in the order they were added. They may change the
/// request (headers, extras) and see the answer or error; they never end an exchange themselves.
class HttpInterceptor
{
public:
    virtual ~HttpInterceptor() = default;
    virtual void onRequest(HttpRequest &request) { (void)request; }
    virtual void onResponse(HttpRequest &request, const HttpResponse &response)
    {
        (void)request;
        (void)response;
    }
    virtual void onError(HttpError &error) { (void)error; }
};

struct HttpClientOptions
{
    /// Scheme, host and port (and an optional path prefix) that relative paths go under; empty for
    /// a client that only takes absolute URLs. Must pass `validateBaseUrl`.
    std::string baseUrl;
    HttpHeaders defaultHeaders;
    HttpTimeouts timeouts;
    /// An answer body larger than this ends the exchange as an `unknown` error.
    std::int64_t maxBodyBytes = std::int64_t{32} << 20;
    /// Also admits a plain http base URL whose host is a private numeric address (10/8,
    /// 172.16/12, 192.168/16, IPv6 unique-local or link-local): the recorder box on the local
    /// network speaks no TLS. Host names stay refused, so no resolver can redirect the client.
    bool allowsLocalNetworkHttp = false;
};

/// The one HTTP client of the App's REST, sync and download calls, over QNetworkAccessManager.
/// Redirects are never followed (a 3xx is a `badResponse`); an "Authorization" header only goes
/// to the base URL's origin and is dropped for any other; every phase has its own timeout; any
/// number of exchanges may run at once. Main thread only.
class HttpClient : public std::enable_shared_from_this<HttpClient>
{
public:
    /// Every client's bounds unless its options set their own: no peer can hold an exchange
    /// open for ever by trickling its answer.
    static constexpr auto defaultAnswerDeadline = std::chrono::seconds{120};
    static constexpr HttpTimeouts::Rate defaultMinimumRate{16 * 1024, std::chrono::seconds{30}};

    /// Fails (Validation) when the options' base URL does not pass `validateBaseUrl`. Timeouts
    /// left without `total` or `minimumRate` get the defaults above.
    static Result<std::shared_ptr<HttpClient>> create(HttpClientOptions options,
                                                      std::shared_ptr<TimerSource> timers = {});
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    /// An https URL with a host and without user info, query or fragment; http only to the
    /// loopback host 127.0.0.1 (tests and local peers), and with `localNetworkHttp` to a private
    /// numeric address. Trailing "/" are dropped.
    static Result<std::string> validateBaseUrl(std::string_view url, bool localNetworkHttp = false);

    /// One whole exchange, interceptors included.
    using Exchange = std::function<QCoro::Task<HttpOutcome>(HttpRequest)>;
    /// Runs around every exchange of the client: it may refuse a request, bound it, or send it
    /// again through `next` (which runs the interceptors again). Set once, before the first send.
    using ExchangeWrapper = std::function<QCoro::Task<HttpOutcome>(HttpRequest, Exchange next)>;
    void setExchangeWrapper(ExchangeWrapper wrapper) { m_wrapper = std::move(wrapper); }

    const std::string &baseUrl() const { return m_options.baseUrl; }
    const HttpHeaders &defaultHeaders() const { return m_options.defaultHeaders; }
    const HttpTimeouts &timeouts() const { return m_options.timeouts; }
    void setDefaultHeader(std::string_view name, std::string value);
    void removeDefaultHeader(std::string_view name);
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    /// Runs one exchange: merges the defaults under the request, runs the request hooks, sends,
    /// and ends with the answer (status 200 to 299) or an error, after the answer or error hooks.
    /// `request.headers` and `request.timeouts` hold only the request's own values on entry.
    QCoro::Task<HttpOutcome> send(HttpRequest request);

    /// Exchanges started, for tests and diagnostics.
    int requestCount() const { return m_requests; }

private:
    HttpClient(HttpClientOptions options, std::shared_ptr<TimerSource> timers);
    Result<std::string> resolveUrl(const std::string &url) const;
    QCoro::Task<HttpOutcome> sendDirect(HttpRequest request);
    static QCoro::Task<HttpOutcome> sendAgain(std::weak_ptr<HttpClient> client,
                                              HttpRequest request);
    QCoro::Task<HttpOutcome> exchange(HttpRequest request, std::string url);

    HttpClientOptions m_options;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
    ExchangeWrapper m_wrapper;
    int m_requests = 0;
};

} // namespace zavro
