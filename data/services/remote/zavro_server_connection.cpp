/*
 * Builds the HTTP clients behind the cloud API and the short-link service, and signs in by trading
 * an identity token for a session token. Both `create` functions follow one path: gather the
 * options, let `HttpClient::create` accept or refuse them, add the request log, then wrap the
 * client. A connection and its API object share that one client, so a default header changed on
 * the connection applies to later calls made through `api()`.
 */
#include "data/services/remote/zavro_server_connection.h"

#include "data/services/remote/curl_log_interceptor.h"
#include "domain/features/account/team_membership.h"

#include "core/config/base_globals.h"

namespace zavro {

// A `GlobalsError` never leaves this function: each group of build-dependent headers falls back to
// what was complete before it.
HttpHeaders cloudDefaultHeaders(const BaseGlobals *globals, bool withAppHeaders)
{
    HttpHeaders headers{{"accept", "application/json"}, {"content-type", "application/json"}};
    if (!globals)
        return headers;
    try {
        headers.emplace_back("User-Agent", globals->userAgent());
        headers.emplace_back("App-Version", globals->appVersion());
    } catch (const GlobalsError &) {
        // Starts from a fresh list because "User-Agent" may already have been appended when
        // `appVersion()` throws.
        return {{"accept", "application/json"}, {"content-type", "application/json"}};
    }
    if (!withAppHeaders)
        return headers;
    // The three travel together: all of them or none.
    try {
        // Gathered in a list of its own, so a getter that throws leaves `headers` untouched and
        // the caller gets the four headers before it.
        HttpHeaders appHeaders{
            {"X-App-Version", globals->marketingVersion()},
            {"X-App-Build", std::to_string(globals->appBuildNumber())},
            {"X-App-Platform", devicePlatformWire(DevicePlatform::Macos)},
        };
        headers.insert(headers.end(), appHeaders.begin(), appHeaders.end());
    } catch (const GlobalsError &) {
    }
    return headers;
}

Result<std::shared_ptr<ZavroServerConnection>>
ZavroServerConnection::create(std::string baseUrl, const BaseGlobals *globals,
                              std::optional<std::string> token, std::shared_ptr<TimerSource> timers)
{
    HttpClientOptions options;
    options.baseUrl = std::move(baseUrl);
    options.defaultHeaders = cloudDefaultHeaders(globals, true);
    if (token)
        options.defaultHeaders.emplace_back("Authorization", "Bearer " + *token);
    options.timeouts.connect = connectTimeout;
    options.timeouts.receive = receiveTimeout;
    auto client = HttpClient::create(std::move(options), std::move(timers));
    if (!client)
        return client.failure();
    (*client)->addInterceptor(std::make_shared<CurlLogInterceptor>());
    // The constructor is private, which `std::make_shared` could not reach.
    return std::shared_ptr<ZavroServerConnection>(
        new ZavroServerConnection(std::move(client).value()));
}

// `m_api` copies the member, since the parameter is already moved from; this needs `m_client` to
// stay declared before `m_api`.
ZavroServerConnection::ZavroServerConnection(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client)), m_api(m_client)
{}

void ZavroServerConnection::setToken(const std::string &token)
{
    m_client->setDefaultHeader("Authorization", "Bearer " + token);
}

QCoro::Task<Result<std::pair<std::shared_ptr<ZavroServerConnection>, ExchangeResponse>>>
ZavroServerConnection::exchangeToken(std::string baseUrl, const BaseGlobals *globals,
                                     std::string identityToken, std::shared_ptr<TimerSource> timers)
{
    auto connection = create(std::move(baseUrl), globals, std::nullopt, std::move(timers));
    if (!connection)
        co_return connection.failure();
    auto live = std::move(connection).value();
    auto exchanging = live->api().exchangeToken(std::move(identityToken));
    auto answer = co_await std::move(exchanging);
    if (!answer)
        co_return answer.failure();
    // Must run before `answer` is moved into the pair, as it still reads the token from it.
    live->setToken(answer->token);
    co_return std::make_pair(live, std::move(answer).value());
}

Result<std::shared_ptr<ZavroLinkConnection>>
ZavroLinkConnection::create(std::string baseUrl, const BaseGlobals *globals,
                            std::shared_ptr<TimerSource> timers)
{
    HttpClientOptions options;
    options.baseUrl = std::move(baseUrl);
    options.defaultHeaders = cloudDefaultHeaders(globals, false);
    // The connect timeout is not set here and stays at the default of `HttpClientOptions`.
    options.timeouts.receive = receiveTimeout;
    auto client = HttpClient::create(std::move(options), std::move(timers));
    if (!client)
        return client.failure();
    (*client)->addInterceptor(std::make_shared<CurlLogInterceptor>());
    return std::shared_ptr<ZavroLinkConnection>(new ZavroLinkConnection(std::move(client).value()));
}

ZavroLinkConnection::ZavroLinkConnection(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client)), m_api(m_client)
{}

} // namespace zavro
