#pragma once

#include "data/services/remote/http_client.h"
#include "data/services/remote/zavro_server_api.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zavro {

class BaseGlobals;
class TimerSource;

/// The headers every cloud request carries, in order: "accept", "content-type", "User-Agent",
/// "App-Version" and, with `withAppHeaders`, "X-App-Version", "X-App-Build" and
/// "X-App-Platform" ("macos" on every desktop build). Without build information (none given, or
/// not set yet) the build-dependent headers are left out and the rest stay.
HttpHeaders cloudDefaultHeaders(const BaseGlobals *globals, bool withAppHeaders);

/// One configured HTTP client for the cloud API: its base URL, a 15 s connect timeout, a 60 s
/// receive timeout for every call without its own, the cloud headers, the bearer token when
/// there is one, and the request log. Its `api` is bound to that client once.
class ZavroServerConnection
{
public:
    static constexpr auto connectTimeout = std::chrono::seconds{15};
    static constexpr auto receiveTimeout = std::chrono::seconds{60};

    /// Fails (Validation) for a base URL that is not https (http only to 127.0.0.1).
    static Result<std::shared_ptr<ZavroServerConnection>>
    create(std::string baseUrl, const BaseGlobals *globals,
           std::optional<std::string> token = std::nullopt,
           std::shared_ptr<TimerSource> timers = {});

    /// Signs in: a connection without token sends the identity server's token to the exchange;
    /// on success the connection carries the answer's token and is handed back with the answer.
    static QCoro::Task<Result<std::pair<std::shared_ptr<ZavroServerConnection>, ExchangeResponse>>>
    exchangeToken(std::string baseUrl, const BaseGlobals *globals, std::string identityToken,
                  std::shared_ptr<TimerSource> timers = {});

    /// Replaces the bearer of every later call.
    void setToken(const std::string &token);

    const ZavroServerApi &api() const { return m_api; }
    const std::shared_ptr<HttpClient> &client() const { return m_client; }

private:
    explicit ZavroServerConnection(std::shared_ptr<HttpClient> client);

    std::shared_ptr<HttpClient> m_client;
    const ZavroServerApi m_api;
};

/// One configured HTTP client for the short-link service: "accept", "content-type",
/// "User-Agent" and "App-Version", no bearer, a 60 s receive timeout, and the request log.
class ZavroLinkConnection
{
public:
    static constexpr auto receiveTimeout = std::chrono::seconds{60};

    static Result<std::shared_ptr<ZavroLinkConnection>>
    create(std::string baseUrl, const BaseGlobals *globals,
           std::shared_ptr<TimerSource> timers = {});

    const ZavroLinkApi &api() const { return m_api; }
    const std::shared_ptr<HttpClient> &client() const { return m_client; }

private:
    explicit ZavroLinkConnection(std::shared_ptr<HttpClient> client);

    std::shared_ptr<HttpClient> m_client;
    const ZavroLinkApi m_api;
};

} // namespace zavro
