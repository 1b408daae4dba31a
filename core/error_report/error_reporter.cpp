/*
 * Keeps a bounded trail of breadcrumbs and turns captured exceptions and messages into events that
 * carry a copy of it. Crumbs and events alike pass their hook first and the redaction afterwards,
 * so text that a hook adds is redacted too. Both kinds of capture end in send(), which calls the
 * subclass's deliver() before it returns. Nothing here takes a lock, so the hooks and the trail
 * belong to one thread.
 */
#include "core/error_report/error_reporter.h"

#include "core/async/uncaught_error.h"
#include "core/error_report/error_report_redaction.h"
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
    // The epoch counts as unset; a crumb with its own time keeps it. Filled in before the hook, so
    // the hook sees the final time.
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
    crumb = ErrorReportRedaction::redactBreadcrumb(std::move(crumb));
    m_breadcrumbs.push_back(std::move(crumb));
    // The oldest crumb leaves at the front: the 101st push drops the first.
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
    // A copy: the trail stays for later events until clearBreadcrumbs() empties it.
    event.breadcrumbs = breadcrumbs();
    if (m_beforeSend) {
        std::optional<ErrorEvent> kept;
        try {
            // The event is moved into the hook, so after a throw no intact event is left to
            // deliver.
            kept = m_beforeSend(std::move(event));
        } catch (const std::exception &e) {
            // Unlike in addBreadcrumb(), a warning is possible here: a breadcrumb made from it
            // goes through the other hook, and addBreadcrumb() does not call send().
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
    deliver(ErrorReportRedaction::redactEvent(std::move(event)));
}

} // namespace zavro
