#include "core/error_report/error_report_redaction.h"

#include "core/log/secret_redactor.h"
#include "core/log/zavro_logger.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

std::string redacted(std::string_view text)
{
    return ZavroLogger::redact(text);
}

std::optional<std::string> redactedOptional(const std::optional<std::string> &text)
{
    return text ? std::optional(redacted(*text)) : std::nullopt;
}

std::shared_ptr<const Json> redactedData(const std::shared_ptr<const Json> &data)
{
    if (!data)
        return nullptr;
    return std::make_shared<const Json>(SecretRedactor::redact(*data));
}

/// Every context that is an object or a text goes through the data pass; a number or a flag
/// holds no secret.
std::shared_ptr<const Json> redactedContexts(const std::shared_ptr<const Json> &contexts)
{
    if (!contexts)
        return nullptr;
    if (!contexts->is_object())
        return redactedData(contexts);
    Json out = Json::object();
    for (const auto &[name, value] : contexts->items())
        out[name] = value.is_object() || value.is_string() ? SecretRedactor::redact(value) : value;
    return std::make_shared<const Json>(std::move(out));
}

std::shared_ptr<const Json> redactedHeaders(const std::shared_ptr<const Json> &headers)
{
    if (!headers || !headers->is_object())
        return nullptr;
    Json texts = Json::object();
    for (const auto &[name, value] : headers->items())
        texts[name] = value.is_string() ? value.get<std::string>() : value.dump();
    return std::make_shared<const Json>(SecretRedactor::headers(texts));
}

ErrorRequest redactedRequest(const ErrorRequest &request)
{
    ErrorRequest out;
    out.url = redactedOptional(request.url);
    out.queryString = redactedOptional(request.queryString);
    if (request.cookies && !request.cookies->empty())
        out.cookies = "[REDACTED]";
    out.data = redactedData(request.data);
    out.headers = redactedHeaders(request.headers);
    out.env = request.env;
    out.fragment = request.fragment;
    return out;
}

} // namespace

Breadcrumb ErrorReportRedaction::redactBreadcrumb(Breadcrumb crumb)
{
    crumb.message = redacted(crumb.message);
    crumb.category = redactedOptional(crumb.category);
    crumb.data = redactedData(crumb.data);
    return crumb;
}

ErrorEvent ErrorReportRedaction::redactEvent(ErrorEvent event)
{
    event.message = redactedOptional(event.message);
    if (event.exception)
        event.exception->text = redacted(event.exception->text);
    event.stackTrace = redactedOptional(event.stackTrace);
    for (auto &crumb : event.breadcrumbs)
        crumb = redactBreadcrumb(std::move(crumb));
    for (auto &[name, value] : event.tags)
        value = SecretRedactor::isSensitiveName(name) ? "[REDACTED]" : redacted(value);
    event.extra = redactedData(event.extra);
    event.contexts = redactedContexts(event.contexts);
    if (event.request)
        event.request = redactedRequest(*event.request);
    return event;
}

} // namespace zavro
