#pragma once

#include "data/services/remote/http_client.h"

#include "core/log/zavro_logger.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// Logs one debug summary line per exchange: method, sanitised URL, status, duration, error kind.
/// Never logs headers or bodies and never changes the request beyond its own stopwatch extra.
class CurlLogInterceptor : public HttpInterceptor
{
public:
    /// The extra under which the request's stopwatch (a steady-clock start) travels.
    static constexpr const char *timerExtra = "zavro.http.diagnostic_timer";

    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
    explicit CurlLogInterceptor(SteadyNow now = {});

    void onRequest(HttpRequest &request) override;
    void onResponse(HttpRequest &request, const HttpResponse &response) override;
    void onError(HttpError &error) override;

    /// "GET https://host/path status=200 durationMs=12 error=none"; the URL goes through
    /// `redactSensitiveUrl` and then `LogSanitizer::text`, and a missing value reads "null".
    static std::string summaryLine(const HttpRequest &request, std::optional<int> status,
                                   std::optional<std::int64_t> durationMs,
                                   std::optional<TransportErrorKind> error);

private:
    std::optional<std::int64_t> takeElapsed(HttpRequest &request) const;

    SteadyNow m_now;
    ZavroLogger m_logger{"CURL Interceptor"};
};

} // namespace zavro
