#include "data/services/remote/box/zavro_box_connection.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/config/base_globals.h"
#include "data/services/remote/app_time_header_interceptor.h"
#include "data/services/remote/curl_log_interceptor.h"
#include "domain/features/box/recorder_network_path.h"

#include <QUrl>

namespace zavro {

namespace {

using namespace std::chrono_literals;

constexpr const char *disposedReason = "box connection disposed";
constexpr const char *expiredReason = "recorder request deadline expired";
constexpr const char *expiredInRefreshReason = "recorder request deadline expired during refresh";
constexpr const char *replacedReason = "box connection generation replaced";

HttpError cancelled(HttpRequest request, const char *reason)
{
    return HttpError{TransportErrorKind::cancel, std::move(request), std::nullopt,
                     std::string(reason), TransportCause::none};
}

std::chrono::milliseconds ceilMs(std::chrono::microseconds value)
{
    return std::chrono::ceil<std::chrono::milliseconds>(value);
}

HttpHeaders boxHeaders(const BaseGlobals *globals, const std::string &bearer)
{
    HttpHeaders headers{{"accept", "application/json"}, {"content-type", "application/json"}};
    if (globals) {
        try {
            HttpHeaders app{{"User-Agent", globals->userAgent()},
                            {"App-Version", globals->appVersion()},
                            {"X-App-Build", std::to_string(globals->appBuildNumber())}};
            headers.insert(headers.end(), app.begin(), app.end());
        } catch (const GlobalsError &) {
            // Globals not yet set (a test or an early probe): the box answers without them.
        }
    }
    // Also when empty: the box reads "Bearer " alone as no token.
    headers.emplace_back("Authorization", "Bearer " + bearer);
    return headers;
}

ConnectionStatus statusOf(PushLifecycle state)
{
    switch (state) {
    case PushLifecycle::Connected: return ConnectionStatus::Connected;
    case PushLifecycle::Connecting: return ConnectionStatus::Connecting;
    case PushLifecycle::Disconnected: return ConnectionStatus::Disconnected;
    }
    return ConnectionStatus::Disconnected;
}

const char *lifecycleName(PushLifecycle state)
{
    switch (state) {
    case PushLifecycle::Connected: return "connected";
    case PushLifecycle::Connecting: return "connecting";
    case PushLifecycle::Disconnected: return "disconnected";
    }
    return "disconnected";
}

} // namespace

struct ZavroBoxConnection::InFlight
{
    std::shared_ptr<HttpCancelToken> token;
    /// Why the token was cancelled by this connection; empty when it was not.
    std::string reason;
    std::unique_ptr<OneShotTimer> timer;

    void cancelWith(const char *why)
    {
        if (token->isCancelled())
            return;
        reason = why;
        token->cancel();
    }
};

Result<std::shared_ptr<ZavroBoxConnection>>
ZavroBoxConnection::create(ZavroBoxConnectionOptions options)
{
    if (!options.networkPath)
        return Failure::unknown("A box connection needs a network path");
    auto connection =
        std::shared_ptr<ZavroBoxConnection>(new ZavroBoxConnection(std::move(options)));
    HttpClientOptions http;
    http.baseUrl = connection->m_options.recorderUrl + "/api";
    http.allowsLocalNetworkHttp = true;
    http.timeouts = HttpTimeouts{5s, 12s, 12s};
    const auto host = QUrl(QString::fromStdString(connection->m_options.recorderUrl)).host();
    // The account's token goes to no box on loopback unless loopback stands for the local
    // network (a test's fake). An admin token came from the box it is sent back to, so it goes.
    const bool accountBearer =
        !(connection->m_options.adminToken && !connection->m_options.adminToken->empty());
    if (accountBearer && host == QLatin1String("127.0.0.1") &&
        !connection->m_options.loopbackIsLocalNetwork)
        connection->m_bearer.clear();
    http.defaultHeaders = boxHeaders(connection->m_options.globals, connection->m_bearer);
    auto client = HttpClient::create(std::move(http), connection->m_timers);
    if (!client)
        return client.failure();
    connection->m_http = std::move(client).value();
    auto clock = connection->m_options.now;
    connection->m_http->addInterceptor(std::make_shared<AppTimeHeaderInterceptor>(clock));
    connection->m_http->addInterceptor(std::make_shared<CurlLogInterceptor>());
    std::weak_ptr<ZavroBoxConnection> weak = connection;
    connection->m_http->setExchangeWrapper(
        [weak](HttpRequest request, HttpClient::Exchange next) -> QCoro::Task<HttpOutcome> {
            return guarded(weak, std::move(request), std::move(next));
        });
    connection->m_api = std::make_unique<ZavroBoxApi>(connection->m_http);

    const auto &path = connection->m_options.networkPath;
    PushChannelConfig push;
    push.host = path->rebaseWs(connection->m_options.recorderUrl);
    push.port = connection->m_options.webSocketPort;
    push.scheme = "ws";
    push.appKey = boxPushAppKey;
    push.publicChannel = true;
    push.clientQuery = false;
    PushChannelSeams seams;
    seams.timers = connection->m_timers;
    seams.reconnectDelay = 1s;
    connection->m_pusher = std::make_unique<ZavroPusher>(std::move(push), std::move(seams));
    connection->m_lifecycle =
        connection->m_pusher->primary()->lifecycle().listen([weak](const PushLifecycle &state) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_logger.info(std::string("Lifecycle state changed: ") + lifecycleName(state));
            self->m_status.add(Result<ConnectionStatus>(statusOf(state)));
        });
    return connection;
}

ZavroBoxConnection::ZavroBoxConnection(ZavroBoxConnectionOptions options)
    : m_options(std::move(options)), m_timers(m_options.timers ? m_options.timers : qtTimerSource())
{
    if (m_options.adminToken && !m_options.adminToken->empty())
        m_bearer = *m_options.adminToken;
    else if (m_options.jwt)
        m_bearer = *m_options.jwt;
}

ZavroBoxConnection::~ZavroBoxConnection()
{
    m_lifecycle.cancel();
    m_recorderChannel.cancel();
    m_tasks.close();
    for (const auto &flight : m_inFlight)
        flight->timer.reset();
}

std::int64_t ZavroBoxConnection::nowMicros() const
{
    const auto now = m_options.now ? m_options.now() : std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
}

std::chrono::microseconds ZavroBoxConnection::remainingBudget(const HttpRequest &request) const
{
    const auto it = request.extras.find(deadlineExtra);
    const auto *deadline =
        it == request.extras.end() ? nullptr : std::any_cast<std::int64_t>(&it->second);
    if (!deadline)
        return std::chrono::duration_cast<std::chrono::microseconds>(m_options.requestDeadline);
    return std::chrono::microseconds(*deadline - nowMicros());
}

void ZavroBoxConnection::finish(const std::shared_ptr<InFlight> &flight)
{
    flight->timer.reset();
    m_inFlight.erase(flight);
}

QCoro::Task<HttpOutcome> ZavroBoxConnection::guarded(std::weak_ptr<ZavroBoxConnection> weak,
                                                     HttpRequest request, HttpClient::Exchange next)
{
    auto self = weak.lock();
    if (!self)
        co_return cancelled(std::move(request), disposedReason);
    auto run = self->runGuarded(std::move(request), std::move(next));
    co_return co_await std::move(run);
}

QCoro::Task<HttpOutcome> ZavroBoxConnection::runGuarded(HttpRequest request,
                                                        HttpClient::Exchange next)
{
    auto self = shared_from_this();
    if (!request.cancelToken)
        request.cancelToken = std::make_shared<HttpCancelToken>();
    auto flight = std::make_shared<InFlight>();
    flight->token = request.cancelToken;
    if (m_disposed) {
        flight->cancelWith(disposedReason);
        co_return cancelled(std::move(request), disposedReason);
    }
    m_inFlight.insert(flight);
    // A retry carries the deadline of its first attempt and shares its budget.
    if (!request.extras.count(deadlineExtra)) {
        const auto budget =
            std::chrono::duration_cast<std::chrono::microseconds>(m_options.requestDeadline);
        request.extras[deadlineExtra] = std::int64_t{nowMicros() + budget.count()};
    }
    const auto remaining = remainingBudget(request);
    if (remaining <= 0us) {
        flight->cancelWith(expiredReason);
        finish(flight);
        co_return cancelled(std::move(request), expiredReason);
    }
    std::weak_ptr<ZavroBoxConnection> weakSelf = self;
    std::weak_ptr<InFlight> weakFlight = flight;
    flight->timer = m_timers->createTimer([weakSelf, weakFlight] {
        auto expired = weakFlight.lock();
        if (!expired)
            return;
        expired->cancelWith(expiredReason);
        if (auto owner = weakSelf.lock())
            owner->m_inFlight.erase(expired);
    });
    flight->timer->start(ceilMs(remaining));

    // The client merges its default bearer under the request's own headers when it sends.
    auto sentBearer = headerValue(request.headers, "Authorization");
    if (!sentBearer)
        sentBearer = headerValue(m_http->defaultHeaders(), "Authorization");
    auto sending = next(request);
    HttpOutcome outcome = co_await std::move(sending);
    finish(flight);
    auto *error = std::get_if<HttpError>(&outcome);
    if (!error)
        co_return outcome;
    if (error->kind == TransportErrorKind::cancel && !flight->reason.empty())
        error->message = flight->reason;
    if (!error->response || error->response->status != 401)
        co_return outcome;
    auto refreshed = afterUnauthorized(std::move(request), std::move(*error), std::move(next),
                                       std::move(sentBearer));
    co_return co_await std::move(refreshed);
}

QCoro::Task<HttpOutcome>
ZavroBoxConnection::afterUnauthorized(HttpRequest request, HttpError error,
                                      HttpClient::Exchange next,
                                      std::optional<std::string> sentBearer)
{
    auto self = shared_from_this();
    const std::string prefix = "recorder rejected bearer with 401 (path=" + request.url + ") — ";
    const auto retried = request.extras.find(retriedExtra);
    const bool wasRetried = retried != request.extras.end() &&
                            std::any_cast<bool>(&retried->second) &&
                            std::any_cast<bool>(retried->second);
    if (wasRetried || !m_options.onTokenRefresh) {
        m_logger.warning(prefix +
                         (wasRetried ? "retry after refresh also failed" : "no refresh callback"));
        if (m_options.onUnauthorized)
            m_options.onUnauthorized();
        co_return error;
    }
    // A refusal that arrives after another request's refresh has already renewed the bearer is
    // the old bearer's: it goes out once more with the current one instead of refreshing again.
    const auto current = headerValue(m_http->defaultHeaders(), "Authorization");
    if (current && current != sentBearer) {
        m_logger.info(prefix + "the bearer was renewed meanwhile, retrying with it");
        setHeader(request.headers, "Authorization", *current);
        request.extras[retriedExtra] = true;
        auto again = runGuarded(std::move(request), std::move(next));
        co_return co_await std::move(again);
    }
    const auto remaining = remainingBudget(request);
    std::optional<std::optional<std::string>> refreshed;
    if (remaining >= 1us) {
        // Each caller waits within its own budget; the refresh runs once for all of them.
        auto outcome = std::make_shared<BoxRefreshOutcome>();
        std::weak_ptr<BoxRefreshOutcome> weakOutcome = outcome;
        auto timer = m_timers->createTimer([weakOutcome] {
            if (auto waiting = weakOutcome.lock())
                waiting->complete(std::nullopt);
        });
        timer->start(ceilMs(remaining));
        m_refreshWaiters.push_back(outcome);
        if (m_refreshing) {
            m_logger.warning(prefix + "joining the refresh under way");
        } else {
            m_logger.warning(prefix + "refreshing");
            m_refreshing = true;
            m_tasks.start(runRefresh(weak_from_this(), m_options.onTokenRefresh));
        }
        auto waiting = BoxRefreshOutcome::wait(outcome);
        refreshed = co_await std::move(waiting);
    }
    if (!refreshed) {
        if (request.cancelToken && !request.cancelToken->isCancelled())
            request.cancelToken->cancel();
        co_return cancelled(std::move(request), expiredInRefreshReason);
    }
    if (!*refreshed) {
        if (m_options.onUnauthorized)
            m_options.onUnauthorized();
        co_return error;
    }
    // The refresh made it the connection's bearer already.
    const std::string bearer = "Bearer " + **refreshed;
    setHeader(request.headers, "Authorization", bearer);
    request.extras[retriedExtra] = true;
    auto again = runGuarded(std::move(request), std::move(next));
    co_return co_await std::move(again);
}

QCoro::Task<>
ZavroBoxConnection::runRefresh(std::weak_ptr<ZavroBoxConnection> weak,
                               std::function<QCoro::Task<std::optional<std::string>>()> refresh)
{
    std::optional<std::string> token;
    try {
        auto refreshing = refresh();
        token = co_await std::move(refreshing);
    } catch (...) {
        // The owner's refresh yields a token or none; anything else counts as none.
        token.reset();
    }
    const auto self = weak.lock();
    if (!self)
        co_return;
    // The token becomes the bearer in the same step that ends the refresh: a refusal handled
    // from now on sees it renewed, one handled before joined this refresh.
    if (token)
        self->m_http->setDefaultHeader("Authorization", "Bearer " + *token);
    self->m_refreshing = false;
    for (const auto &waiter : std::exchange(self->m_refreshWaiters, {})) {
        if (const auto outcome = waiter.lock())
            outcome->complete(std::optional<std::optional<std::string>>(token));
    }
}

QCoro::Task<> ZavroBoxConnection::connect()
{
    auto self = shared_from_this();
    m_logger.info("Connecting to recorder");
    auto connecting = m_pusher->connect();
    co_await std::move(connecting);
}

void ZavroBoxConnection::subscribeToRecorderChannel()
{
    std::weak_ptr<ZavroBoxConnection> weak = weak_from_this();
    m_recorderChannel.cancel();
    m_recorderChannel =
        m_pusher->subscribeChannel(ZavroPusher::boxChannel).listen([weak](const PushEvent &event) {
            if (auto self = weak.lock())
                self->dispatchEventByName(event.name);
        });
}

void ZavroBoxConnection::dispatchEventByName(const std::string &name)
{
    if (m_disposed)
        return;
    if (name == "recording:status") {
        m_logger.info("recording:status received");
        if (m_options.onRecordingStatus)
            m_options.onRecordingStatus();
    } else if (name == "recorder:status") {
        m_logger.info("recorder:status received");
        if (m_options.onRecorderStatus)
            m_options.onRecorderStatus();
    } else if (name == "sync:pull-hint") {
        m_logger.info("sync:pull-hint received");
        if (m_options.onPullHint)
            m_options.onPullHint();
    }
}

Stream<PushEvent> ZavroBoxConnection::subscribeToVoiceChannel(const std::string &sessionId)
{
    return m_pusher->subscribeChannel(voiceChannelFor(sessionId));
}

bool ZavroBoxConnection::isConnected() const
{
    return !m_disposed && m_pusher->primary()->isConnected();
}

QCoro::Task<> ZavroBoxConnection::dispose()
{
    if (m_disposed)
        co_return;
    auto self = shared_from_this();
    m_disposed = true;
    for (const auto &flight : std::exchange(m_inFlight, {})) {
        flight->timer.reset();
        flight->cancelWith(replacedReason);
    }
    m_recorderChannel.cancel();
    auto closing = m_pusher->dispose();
    co_await std::move(closing);
    m_lifecycle.cancel();
    m_status.close();
    m_tasks.close();
}

} // namespace zavro
