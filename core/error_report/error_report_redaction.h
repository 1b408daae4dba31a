#pragma once

#include "core/error_report/breadcrumb.h"
#include "core/error_report/error_event.h"

#include <optional>

namespace zavro {

/// The secret redactor's passes over an error report: every text, data map and header of a
/// breadcrumb or an event, so that passwords, tokens, keys, cookies and URL signatures never leave
/// with a report. The error reporter runs it on everything it delivers; the same functions serve
/// as its before-breadcrumb and before-send hooks. Pure functions, any thread.
class ErrorReportRedaction
{
public:
    static Breadcrumb redactBreadcrumb(Breadcrumb crumb);
    /// Message and exception texts, stack trace, breadcrumbs, tags (a sensitive tag name masks
    /// the whole value), extra data, contexts, and the request: URL and query texts, cookies as
    /// "[REDACTED]" when there are any, data, headers (every value as text), environment and
    /// fragment kept. The event's other fields are kept.
    static ErrorEvent redactEvent(ErrorEvent event);

    static std::optional<Breadcrumb> beforeBreadcrumb(Breadcrumb crumb)
    {
        return redactBreadcrumb(std::move(crumb));
    }
    static std::optional<ErrorEvent> beforeSend(ErrorEvent event)
    {
        return redactEvent(std::move(event));
    }
};

} // namespace zavro
