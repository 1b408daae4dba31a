#pragma once

#include "core/error_report/breadcrumb.h"
#include "core/error_report/error_event.h"

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// The redaction of an error report: every text, data map and header of a breadcrumb or an
/// event, so that passwords, tokens, keys, cookies, URL signatures and what names the user (the
/// home directory, e-mail addresses) never leave with a report. The error reporter runs it on
/// everything it delivers; the same functions serve as its before-breadcrumb and before-send
/// hooks. Pure functions, any thread.
class ErrorReportRedaction
{
public:
    /// A text of a report, such as a log line: the persistent log's sanitizer
    /// (`LogSanitizer::text`), the home directory written as "~" where a path starts with it,
    /// and every e-mail address as "[REDACTED_EMAIL]".
    static std::string text(std::string_view text);
    static Breadcrumb redactBreadcrumb(Breadcrumb crumb);
    /// Message and exception texts, stack trace, breadcrumbs and tags through `text` (a sensitive
    /// tag name masks the whole value); extra data and contexts through `SecretRedactor::redact`;
    /// the request: URL and query through `SecretRedactor::text`, cookies as "[REDACTED]" when
    /// there are any, data, headers (every value as text), environment and fragment kept. The
    /// texts of data, headers, URL and query lose the home directory and e-mail addresses as in
    /// `text`. The event's other fields are kept.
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
