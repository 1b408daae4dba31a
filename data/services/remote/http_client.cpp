/*
 * Sends HTTP requests over Qt's network stack as coroutines and turns the end of each into a
 * response or a classified error. A request enters through `send`, passes the optional wrapper,
 * gets the client's defaults and hooks in `sendDirect`, and goes on the wire in `exchange`. There
 * the timers, reply signals and cancel token do not produce the result themselves: they note a
 * reason in a shared `ExchangeState` and abort the reply, and the coroutine reads that state once
 * the reply has finished. The client must be owned by a shared pointer, because running coroutines
 * hold on to it.
 */
#include "data/services/remote/http_client.h"

#include "core/async/timer_source.h"
#include "core/log/secret_redactor.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cctype>

namespace zavro {

namespace {

bool hasControlOrBlank(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Plain `char` may be signed, and a UTF-8 byte such as 0xC3 would then be negative and
        // pass for a control character. As an unsigned byte it is 195 and is left alone.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

bool isNetworkLayerError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    // Qt numbers network and proxy errors below 200. Cancellation and a failed TLS handshake lie
    // in that range too, but `exchange` reports them as kinds of their own, so they are left out
    // here.
    return code >= 1 && code < 200 && error != QNetworkReply::OperationCanceledError &&
           error != QNetworkReply::SslHandshakeFailedError;
}

bool isProtocolError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return code >= 300 && code < 400;
}

bool isPrivateNumericHost(const QString &host)
{
    QHostAddress address;
    // `setAddress` parses numeric addresses and looks nothing up, so a host name ends here as not
    // private.
    if (!address.setAddress(host))
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 ip = address.toIPv4Address();
        return (ip >> 24) == 10 || (ip >> 20) == ((172u << 4) | 1u) ||
               (ip >> 16) == ((192u << 8) | 168u);
    }
    return address.isUniqueLocalUnicast() || address.isLinkLocal();
}

/// What the timers and the cancel token decided while the exchange ran.
struct ExchangeState
{
    // The first reason to abort, kept for the rest of the exchange. Empty means that the reply
    // ended by itself.
    std::optional<TransportErrorKind> abortedAs;
    /// The whole-answer deadline or the minimum rate ended it, in these words.
    std::optional<std::string> boundMessage;
    /// Answer bytes so far, and at the start of the current rate window.
    qint64 received = 0;
    qint64 receivedAtWindow = 0;
    bool tooLarge = false;
    /// A successful answer's body goes to the request's sink.
    bool streaming = false;
    bool sinkFailed = false;
    bool uploading = false;
    // Set once the request is out or the answer shows activity; a late upload report must not
    // start the send timer after that.
    bool sent = false;
};

} // namespace

const char *httpMethodName(HttpMethod method)
{
    switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Patch: return "PATCH";
    case HttpMethod::Delete: return "DELETE";
    case HttpMethod::Head: return "HEAD";
    }
    // Reached just for a value outside the enumerators, for instance one made by a cast.
    return "GET";
}

QUrl strictUrl(const std::string &text)
{
    return QUrl::fromEncoded(QByteArray::fromStdString(text), QUrl::StrictMode);
}

const char *transportErrorKindName(TransportErrorKind kind)
{
    switch (kind) {
    case TransportErrorKind::connectionTimeout: return "connectionTimeout";
    case TransportErrorKind::sendTimeout: return "sendTimeout";
    case TransportErrorKind::receiveTimeout: return "receiveTimeout";
    case TransportErrorKind::badCertificate: return "badCertificate";
    case TransportErrorKind::badResponse: return "badResponse";
    case TransportErrorKind::cancel: return "cancel";
    case TransportErrorKind::connectionError: return "connectionError";
    case TransportErrorKind::unknown: return "unknown";
    }
    return "unknown";
}

std::string HttpError::toString() const
{
    std::string text = std::string{"HttpError ["} + transportErrorKindName(kind) + "]: ";
    // The message wins over the status. With neither, nothing stands between the colon and the
    // request.
    if (message)
        text += *message;
    else if (response)
        text += "status " + std::to_string(response->status);
    text += std::string{" ("} + httpMethodName(request.method) + " " + request.url + ")";
    // Redaction comes last and covers the whole text, since the message may quote a URL as well.
    return redactSensitiveUrl(text);
}

void HttpCancelToken::cancel()
{
    if (m_cancelled)
        return;
    // The flag is set before the callbacks run, so a callback that cancels again returns at once,
    // and one that registers another callback has it called immediately.
    m_cancelled = true;
    // The map is emptied first and the detached copy walked, so a callback may call
    // `removeCallback` without disturbing the loop. They run in the order of registration, because
    // ids grow.
    for (auto &[id, callback] : std::exchange(m_callbacks, {}))
        callback();
}

int HttpCancelToken::onCancel(std::function<void()> callback)
{
    const int id = m_nextId++;
    if (m_cancelled)
        callback();
    else
        m_callbacks.emplace(id, std::move(callback));
    // The id is valid even if the callback has already run; removing it then finds nothing and
    // does nothing.
    return id;
}

void HttpCancelToken::removeCallback(int id)
{
    m_callbacks.erase(id);
}

Result<std::shared_ptr<HttpClient>> HttpClient::create(HttpClientOptions options,
                                                       std::shared_ptr<TimerSource> timers)
{
    if (!options.baseUrl.empty()) {
        auto base = validateBaseUrl(options.baseUrl, options.allowsLocalNetworkHttp);
        if (!base)
            return base.failure();
        // The trimmed form replaces the caller's, which `resolveUrl` relies on when it joins base
        // and path.
        options.baseUrl = std::move(base).value();
    }
    if (!timers)
        timers = qtTimerSource();
    if (!options.timeouts.total)
        options.timeouts.total = defaultAnswerDeadline;
    if (!options.timeouts.minimumRate)
        options.timeouts.minimumRate = defaultMinimumRate;
    // The constructor is private, so `std::make_shared` cannot reach it. Shared ownership has to
    // exist before the first send, which calls `shared_from_this`.
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(options), std::move(timers)));
}

HttpClient::HttpClient(HttpClientOptions options, std::shared_ptr<TimerSource> timers)
    : m_options(std::move(options)), m_timers(std::move(timers)),
      m_network(std::make_unique<QNetworkAccessManager>())
{
    // `exchange` owns its reply through a `unique_ptr`; a manager that deleted replies as well
    // would free them twice.
    m_network->setAutoDeleteReplies(false);
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// Defined here because the header only forward-declares `QNetworkAccessManager`, and destroying
// the `unique_ptr` needs the complete type.
HttpClient::~HttpClient() = default;

Result<std::string> HttpClient::validateBaseUrl(std::string_view text, bool localNetworkHttp)
{
    std::string url{text};
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    const auto refuse = [&](const char *why) {
        return Failure::validation({}, "base URL " + redactSensitiveUrl(url) + " " + why);
    };
    if (url.empty() || hasControlOrBlank(url))
        return refuse("is empty or holds blanks");
    const auto parsed = strictUrl(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return refuse("is not an absolute URL with a host");
    if (!parsed.userInfo().isEmpty() || parsed.hasQuery() || parsed.hasFragment())
        return refuse("carries user info, a query or a fragment");
    const auto scheme = parsed.scheme().toLower();
    if (scheme == "https")
        return url;
    // The host is compared as text, so "localhost" does not count as loopback here.
    if (scheme == "http" && parsed.host() == "127.0.0.1")
        return url;
    if (scheme == "http" && localNetworkHttp && isPrivateNumericHost(parsed.host()))
        return url;
    return refuse("is not https");
}

void HttpClient::setDefaultHeader(std::string_view name, std::string value)
{
    setHeader(m_options.defaultHeaders, name, std::move(value));
}

void HttpClient::removeDefaultHeader(std::string_view name)
{
    removeHeader(m_options.defaultHeaders, name);
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

Result<std::string> HttpClient::resolveUrl(const std::string &url) const
{
    if (hasControlOrBlank(url))
        return Failure::validation({}, "request URL holds blanks or control characters");
    // A "//host/path" reference names another host, so it is not joined to the base. It falls
    // through to the absolute check, where its missing scheme gets it refused.
    if (url.starts_with('/') && !url.starts_with("//")) {
        if (m_options.baseUrl.empty())
            return Failure::validation({}, "a path needs a client with a base URL");
        return m_options.baseUrl + url;
    }
    const auto parsed = strictUrl(url);
    const auto scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != "https" && scheme != "http"))
        return Failure::validation({}, "not an http(s) URL: " + redactSensitiveUrl(url));
    return url;
}

QCoro::Task<HttpOutcome> HttpClient::send(HttpRequest request)
{
    if (!m_wrapper) {
        auto direct = sendDirect(std::move(request));
        co_return co_await std::move(direct);
    }
    // The exchange may outlive its caller's reference to the client.
    auto self = shared_from_this();
    // `next` holds the client weakly, so a wrapper that stores it does not keep the client alive.
    // `self` keeps it alive while this send runs.
    std::weak_ptr<HttpClient> weak = self;
    Exchange next = [weak](HttpRequest again) -> QCoro::Task<HttpOutcome> {
        // The lambda is no coroutine itself: it hands its captures over as arguments, which the
        // frame of `sendAgain` then owns. The task therefore stays valid after the lambda is gone.
        return sendAgain(weak, std::move(again));
    };
    auto wrapper = m_wrapper;
    auto wrapped = wrapper(std::move(request), std::move(next));
    co_return co_await std::move(wrapped);
}

QCoro::Task<HttpOutcome> HttpClient::sendAgain(std::weak_ptr<HttpClient> client,
                                               HttpRequest request)
{
    auto self = client.lock();
    if (!self)
        co_return HttpError{TransportErrorKind::cancel, std::move(request), std::nullopt,
                            "the client is gone", TransportCause::other};
    co_return co_await self->sendDirect(std::move(request));
}

QCoro::Task<HttpOutcome> HttpClient::sendDirect(HttpRequest request)
{
    // The exchange may outlive its caller's reference to the client.
    auto self = shared_from_this();
    // Counted before the URL is checked, so a refused URL counts too, as does each repeat through
    // `next`.
    ++m_requests;

    HttpHeaders merged = m_options.defaultHeaders;
    for (auto &[name, value] : request.headers)
        setHeader(merged, name, std::move(value));
    request.headers = std::move(merged);
    // Defaults fill the timeouts field by field: a request that sets just `receive` still gets the
    // client's `connect`, `send` and the rest. An empty field means "use the client's", so a
    // request cannot switch off a limit by leaving it out.
    if (!request.timeouts.connect)
        request.timeouts.connect = m_options.timeouts.connect;
    if (!request.timeouts.send)
        request.timeouts.send = m_options.timeouts.send;
    if (!request.timeouts.receive)
        request.timeouts.receive = m_options.timeouts.receive;
    if (!request.timeouts.total)
        request.timeouts.total = m_options.timeouts.total;
    if (!request.timeouts.minimumRate)
        request.timeouts.minimumRate = m_options.timeouts.minimumRate;
    for (const auto &interceptor : m_interceptors)
        interceptor->onRequest(request);

    // Resolved after the hooks, so a URL changed by an interceptor is the one that is checked and
    // sent.
    auto url = resolveUrl(request.url);
    HttpOutcome outcome;
    if (!url) {
        outcome = HttpError{TransportErrorKind::unknown, request, std::nullopt,
                            url.failure().message(), TransportCause::other};
    } else {
        // Credentials belong to the configured origin alone.
        const auto base =
            m_options.baseUrl.empty() ? std::string{} : originOf(strictUrl(m_options.baseUrl));
        // This also runs after the hooks, so a header added in `onRequest` is covered. A client
        // without a base URL has no origin of its own and drops the header for all targets.
        if (base.empty() || originOf(strictUrl(*url)) != base)
            removeHeader(request.headers, "authorization");
        auto exchanged = exchange(request, std::move(url).value());
        outcome = co_await std::move(exchanged);
    }
    // A URL refused before any network use reaches the error hooks as well. The hooks get the
    // error by mutable reference, so what they change is what the caller receives.
    if (auto *error = std::get_if<HttpError>(&outcome)) {
        for (const auto &interceptor : m_interceptors)
            interceptor->onError(*error);
    } else {
        const auto &response = std::get<HttpResponse>(outcome);
        for (const auto &interceptor : m_interceptors)
            interceptor->onResponse(request, response);
    }
    co_return outcome;
}

QCoro::Task<HttpOutcome> HttpClient::exchange(HttpRequest request, std::string url)
{
    // Keeps the network manager alive across the wait. Declared first, it is released after the
    // reply, which belongs to that manager.
    auto self = shared_from_this();
    auto fail = [&](TransportErrorKind kind, std::optional<std::string> message,
                    TransportCause cause = TransportCause::none,
                    std::optional<HttpResponse> response = std::nullopt) -> HttpOutcome {
        return HttpError{kind, request, std::move(response), std::move(message), cause};
    };
    if (request.cancelToken && request.cancelToken->isCancelled())
        co_return fail(TransportErrorKind::cancel, "The request was cancelled");

    QNetworkRequest networkRequest(strictUrl(url));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers) {
        // Qt derives both from the URL and the body; a caller's value could contradict what is
        // really sent.
        if (sameHeaderName(name, "host") || sameHeaderName(name, "content-length"))
            continue;
        networkRequest.setRawHeader(QByteArray::fromStdString(name),
                                    QByteArray::fromStdString(value));
    }

    auto state = std::make_shared<ExchangeState>();
    // The timers are declared before the reply, so the reply (and its connections, which use
    // them) goes first.
    QPointer<QNetworkReply> guard;
    // `guard` is captured by reference because the reply does not exist yet; a copy would stay
    // null. The first reason wins: a timeout that fires after a cancel does not change the
    // outcome.
    const auto abortAs = [state, &guard](TransportErrorKind kind) {
        if (!state->abortedAs)
            state->abortedAs = kind;
        if (guard)
            guard->abort();
    };
    auto connectTimer = m_timers->createTimer([state, abortAs] {
        abortAs(state->uploading ? TransportErrorKind::sendTimeout
                                 : TransportErrorKind::connectionTimeout);
    });
    auto sendTimer = m_timers->createTimer([abortAs] { abortAs(TransportErrorKind::sendTimeout); });
    auto receiveTimer =
        m_timers->createTimer([abortAs] { abortAs(TransportErrorKind::receiveTimeout); });
    const auto timeouts = request.timeouts;
    const auto maxBytes = m_options.maxBodyBytes;
    const bool streamed = static_cast<bool>(request.bodySink);
    auto totalTimer = m_timers->createTimer([state, abortAs, timeouts] {
        if (state->abortedAs)
            return;
        // The reason is stored before the abort, since aborting finishes the reply and can resume
        // the waiting coroutine before this callback goes on. The size and sink checks below keep
        // the same order.
        state->boundMessage =
            "The answer took longer than " + std::to_string(timeouts.total->count()) + " ms in all";
        abortAs(TransportErrorKind::receiveTimeout);
    });
    // Re-armed at the end of every window in which enough arrived.
    std::unique_ptr<OneShotTimer> rateTimer;
    OneShotTimer *rateRaw = nullptr;
    rateTimer = m_timers->createTimer([state, abortAs, timeouts, &rateRaw] {
        const auto rate = *timeouts.minimumRate;
        if (state->abortedAs)
            return;
        // With 16384 bytes per window, a count that goes from 100000 to 110000 brings 10000 and
        // ends the exchange. Going to 120000 brings 20000, and 120000 becomes the next starting
        // point.
        if (state->received - state->receivedAtWindow < rate.bytes) {
            state->boundMessage = "The answer arrived slower than " + std::to_string(rate.bytes) +
                                  " bytes in " + std::to_string(rate.window.count()) + " ms";
            abortAs(TransportErrorKind::receiveTimeout);
            return;
        }
        state->receivedAtWindow = state->received;
        if (rateRaw)
            rateRaw->start(rate.window);
    });
    rateRaw = rateTimer.get();

    std::unique_ptr<QNetworkReply> reply(
        m_network->sendCustomRequest(networkRequest, httpMethodName(request.method), request.body));
    guard = reply.get();
    // For a request without a body, the connect and receive timers run side by side and the
    // shorter one decides. With 10 s to connect and 5 s to receive, a host that stays silent ends
    // the request after 5 s as `receiveTimeout`.
    if (timeouts.connect)
        connectTimer->start(*timeouts.connect);
    // The platform tells when a request is on the wire only once a body has gone out; without a
    // body the wait for the answer starts with the request.
    if (request.body.isEmpty() && timeouts.receive)
        receiveTimer->start(*timeouts.receive);
    if (!streamed && timeouts.total)
        totalTimer->start(*timeouts.total);
    // A zero window switches the rate check off. The first window starts with the request, so time
    // spent connecting counts towards it.
    if (streamed && timeouts.minimumRate && timeouts.minimumRate->window.count() > 0)
        rateTimer->start(timeouts.minimumRate->window);
    auto *connectRaw = connectTimer.get();
    auto *sendRaw = sendTimer.get();
    auto *receiveRaw = receiveTimer.get();
    const auto answerActivity = [state, connectRaw, sendRaw, receiveRaw, timeouts] {
        state->sent = true;
        connectRaw->stop();
        sendRaw->stop();
        if (timeouts.receive)
            receiveRaw->start(*timeouts.receive);
    };
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                     [state, connectRaw, sendRaw, timeouts](qint64 sent, qint64) {
                         // Only the first report of bytes sent moves on from connecting to
                         // sending. The send timer is not restarted by later reports, so it bounds
                         // the whole upload and not the gaps within it.
                         if (sent <= 0 || state->uploading || state->sent)
                             return;
                         state->uploading = true;
                         connectRaw->stop();
                         if (timeouts.send)
                             sendRaw->start(*timeouts.send);
                     });
    QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), answerActivity);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), answerActivity);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [state, answerActivity, abortAs, maxBytes](qint64 received, qint64 total) {
                         answerActivity();
                         state->received = received;
                         if (state->streaming)
                             return;
                         // `total` is the announced size, so an oversized answer can end before
                         // its body is in; it is -1 when unknown and then never trips the check. A
                         // body of exactly `maxBytes` passes.
                         if (received > maxBytes || total > maxBytes) {
                             state->tooLarge = true;
                             abortAs(TransportErrorKind::unknown);
                         }
                     });
    // Reads a successful answer's body into the sink as it arrives.
    const auto drainIntoSink = [state, sink = request.bodySink, abortAs](QNetworkReply *raw) {
        if (state->sinkFailed)
            return;
        if (!state->streaming) {
            const auto status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // The body of an error answer stays unread in the reply, where the code after the wait
            // picks it up for the response.
            if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299)
                return;
            state->streaming = true;
        }
        const auto chunk = raw->readAll();
        if (!chunk.isEmpty() && !sink(chunk)) {
            state->sinkFailed = true;
            abortAs(TransportErrorKind::unknown);
        }
    };
    if (request.bodySink) {
        auto *raw = reply.get();
        QObject::connect(raw, &QNetworkReply::readyRead, raw,
                         [drainIntoSink, raw] { drainIntoSink(raw); });
    }
    // Optional because 0 is a valid id, the first one a token gives out.
    std::optional<int> cancelId;
    if (request.cancelToken)
        cancelId =
            request.cancelToken->onCancel([abortAs] { abortAs(TransportErrorKind::cancel); });

    auto finished = qCoro(reply.get()).waitForFinished();
    co_await std::move(finished);

    connectTimer->stop();
    sendTimer->stop();
    receiveTimer->stop();
    totalTimer->stop();
    // Stops the rate callback from arming its timer again.
    rateRaw = nullptr;
    rateTimer->stop();
    if (cancelId && request.cancelToken)
        request.cancelToken->removeCallback(*cancelId);

    // Takes what arrived after the last `readyRead`. A failing sink is still caught by the next
    // check. An empty successful body never calls the sink.
    if (request.bodySink && !state->abortedAs)
        drainIntoSink(reply.get());
    // This check and the next must come before the switch: both cases abort as `unknown`, which
    // its default branch would report as a cancelled request.
    if (state->sinkFailed)
        co_return fail(TransportErrorKind::unknown, "The answer body could not be stored",
                       TransportCause::other);
    if (state->tooLarge) {
        auto tooLarge = fail(TransportErrorKind::unknown,
                             "The answer is larger than " + std::to_string(maxBytes) + " bytes",
                             TransportCause::other);
        std::get<HttpError>(tooLarge).bodyTooLarge = true;
        co_return tooLarge;
    }
    // Also ahead of the switch: these aborts share `receiveTimeout`, but `timeouts.receive` may be
    // unset, and the switch reads its value.
    if (state->abortedAs && state->boundMessage)
        co_return fail(*state->abortedAs, *state->boundMessage, TransportCause::socket);
    if (state->abortedAs) {
        switch (*state->abortedAs) {
        case TransportErrorKind::connectionTimeout:
            co_return fail(*state->abortedAs,
                           "The connection took longer than " +
                               std::to_string(timeouts.connect->count()) + " ms",
                           TransportCause::socket);
        case TransportErrorKind::sendTimeout:
            co_return fail(*state->abortedAs,
                           "Sending the request took longer than " +
                               std::to_string(timeouts.send.value_or(*timeouts.connect).count()) +
                               " ms",
                           TransportCause::socket);
        case TransportErrorKind::receiveTimeout:
            co_return fail(*state->abortedAs,
                           "The answer stalled for longer than " +
                               std::to_string(timeouts.receive->count()) + " ms",
                           TransportCause::socket);
        default: co_return fail(*state->abortedAs, "The request was cancelled");
        }
    }

    const auto error = reply->error();
    const auto statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is looked at before the error, because Qt reports an answer such as 404 as an
    // error too, although a complete answer arrived.
    if (statusAttribute.isValid()) {
        HttpResponse response;
        response.status = statusAttribute.toInt();
        response.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                                  .toByteArray()
                                  .toStdString();
        response.headers = headersOf(*reply);
        response.body = reply->readAll();
        if (response.status < 200 || response.status > 299)
            co_return fail(TransportErrorKind::badResponse,
                           "The server answered with status " + std::to_string(response.status),
                           TransportCause::none, std::move(response));
        // A success status does not prove a whole body: if the connection drops after a 200, the
        // exchange ends as `connectionError` and the partial body is not passed on as a success.
        if (isNetworkLayerError(error) || isProtocolError(error))
            co_return fail(TransportErrorKind::connectionError, reply->errorString().toStdString(),
                           isProtocolError(error) ? TransportCause::httpProtocol
                                                  : TransportCause::socket);
        co_return response;
    }
    // Aborts made here have returned above, so this covers a cancellation that came from
    // elsewhere.
    if (error == QNetworkReply::OperationCanceledError)
        co_return fail(TransportErrorKind::cancel, reply->errorString().toStdString());
    if (error == QNetworkReply::SslHandshakeFailedError)
        co_return fail(TransportErrorKind::badCertificate, reply->errorString().toStdString(),
                       TransportCause::socket);
    if (isNetworkLayerError(error))
        co_return fail(TransportErrorKind::connectionError, reply->errorString().toStdString(),
                       TransportCause::socket);
    // Without a status, a protocol error is `unknown`; after a success status the same error is a
    // `connectionError`. The cause is `httpProtocol` in both cases.
    if (isProtocolError(error))
        co_return fail(TransportErrorKind::unknown, reply->errorString().toStdString(),
                       TransportCause::httpProtocol);
    co_return fail(TransportErrorKind::unknown, reply->errorString().toStdString(),
                   TransportCause::other);
}

} // namespace zavro
