#include "core/error_report/error_reporter.h"

#include "core/async/uncaught_error.h"
#include "core/log/secret_redactor.h"
#include "core/log/zavro_logger.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const ZavroLogger &log()
{
    static const ZavroLogger logger("ErrorReporter");
    return logger;
}

std::string redacted(std::string_view text)
{
    return ZavroLogger::redact(text);
}

std::shared_ptr<const nlohmann::ordered_json>
redactedData(const std::shared_ptr<const nlohmann::ordered_json> &data)
{
    if (!data)
        return nullptr;
    return std::make_shared<const nlohmann::ordered_json>(SecretRedactor::redact(*data));
}

void redact(Breadcrumb &crumb)
{
    crumb.message = redacted(crumb.message);
    if (crumb.category)
        crumb.category = redacted(*crumb.category);
    crumb.data = redactedData(crumb.data);
}

void redact(ErrorEvent &event)
{
    if (event.exception)
        event.exception->text = redacted(event.exception->text);
    if (event.stackTrace)
        event.stackTrace = redacted(*event.stackTrace);
    if (event.message)
        event.message = redacted(*event.message);
    event.extra = redactedData(event.extra);
    for (auto &crumb : event.breadcrumbs)
        redact(crumb);
}

} // namespace

ErrorReporter::ErrorReporter() = default;
ErrorReporter::~ErrorReporter() = default;

void ErrorReporter::setBeforeBreadcrumb(BeforeBreadcrumb hook)
{
    m_beforeBreadcrumb = std::move(hook);
}
void ErrorReporter::setBeforeSend(BeforeSend hook)
{
    m_beforeSend = std::move(hook);
}

void ErrorReporter::addBreadcrumb(Breadcrumb crumb)
{
    if (crumb.timestamp == std::chrono::system_clock::time_point{})
        crumb.timestamp = std::chrono::system_clock::now();
    if (m_beforeBreadcrumb) {
        std::optional<Breadcrumb> kept;
        try {
            kept = m_beforeBreadcrumb(std::move(crumb));
        } catch (...) {
            // No warning here: the log bridge turns warnings into breadcrumbs, and a hook that
            // always throws would feed itself.
            return;
        }
        if (!kept)
            return;
        crumb = std::move(*kept);
    }
    redact(crumb);
    m_breadcrumbs.push_back(std::move(crumb));
    while (m_breadcrumbs.size() > maxBreadcrumbs)
        m_breadcrumbs.pop_front();
}

void ErrorReporter::clearBreadcrumbs()
{
    m_breadcrumbs.clear();
}

std::vector<Breadcrumb> ErrorReporter::breadcrumbs() const
{
    return {m_breadcrumbs.begin(), m_breadcrumbs.end()};
}

void ErrorReporter::captureException(const ErrorInfo &error, std::optional<std::string> stackTrace,
                                     ReportLevel level)
{
    ErrorEvent event;
    event.level = level;
    event.exception = error;
    event.stackTrace = std::move(stackTrace);
    send(std::move(event));
}

void ErrorReporter::captureException(const std::exception_ptr &error,
                                     std::optional<std::string> stackTrace, ReportLevel level)
{
    captureException(describeError(error), std::move(stackTrace), level);
}

void ErrorReporter::captureMessage(std::string message, ReportLevel level)
{
    ErrorEvent event;
    event.level = level;
    event.message = std::move(message);
    send(std::move(event));
}

void ErrorReporter::send(ErrorEvent event)
{
    event.timestamp = std::chrono::system_clock::now();
    event.breadcrumbs = breadcrumbs();
    if (m_beforeSend) {
        std::optional<ErrorEvent> kept;
        try {
            kept = m_beforeSend(std::move(event));
        } catch (const std::exception &e) {
            log().warning("before-send hook failed; the event is dropped", ErrorInfo(e));
            return;
        } catch (...) {
            log().warning("before-send hook failed; the event is dropped");
            return;
        }
        if (!kept)
            return;
        event = std::move(*kept);
    }
    redact(event);
    deliver(event);
}

} // namespace zavro
