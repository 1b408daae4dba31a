#include "data/services/remote/curl_log_interceptor.h"

#include "core/log/log_sanitizer.h"
#include "core/log/secret_redactor.h"

namespace zavro {

CurlLogInterceptor::CurlLogInterceptor(SteadyNow now) : m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return std::chrono::steady_clock::now(); };
}

void CurlLogInterceptor::onRequest(HttpRequest &request)
{
    request.extras[timerExtra] = m_now();
}

void CurlLogInterceptor::onResponse(HttpRequest &request, const HttpResponse &response)
{
    m_logger.debug(summaryLine(request, response.status, takeElapsed(request), std::nullopt));
}

void CurlLogInterceptor::onError(HttpError &error)
{
    std::optional<int> status;
    if (error.response)
        status = error.response->status;
    m_logger.debug(summaryLine(error.request, status, takeElapsed(error.request), error.kind));
}

std::optional<std::int64_t> CurlLogInterceptor::takeElapsed(HttpRequest &request) const
{
    const auto it = request.extras.find(timerExtra);
    if (it == request.extras.end())
        return std::nullopt;
    const auto *start = std::any_cast<std::chrono::steady_clock::time_point>(&it->second);
    std::optional<std::int64_t> elapsed;
    if (start)
        elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_now() - *start).count();
    request.extras.erase(it);
    return elapsed;
}

std::string CurlLogInterceptor::summaryLine(const HttpRequest &request, std::optional<int> status,
                                            std::optional<std::int64_t> durationMs,
                                            std::optional<TransportErrorKind> error)
{
    std::string line = httpMethodName(request.method);
    line += " " + LogSanitizer::text(redactSensitiveUrl(request.url));
    line += " status=" + (status ? std::to_string(*status) : std::string{"null"});
    line += " durationMs=" + (durationMs ? std::to_string(*durationMs) : std::string{"null"});
    line += std::string{" error="} + (error ? transportErrorKindName(*error) : "none");
    return line;
}

} // namespace zavro
