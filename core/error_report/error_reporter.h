#pragma once

#include "core/error_report/breadcrumb.h"
#include "core/error_report/error_event.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The seam to the error-report service: breadcrumbs, captured exceptions and messages, and the
/// hooks that may drop or rewrite them on the way. Whatever is handed to deliver() has been
/// redacted (secrets, tokens in URLs, sensitive data keys), also what a hook put in. The
/// implementation is the transport; this class holds the trail and runs the hooks. Main thread.
class ErrorReporter
{
public:
    /// The crumb to keep (rewritten or not), or nothing to drop it.
    using BeforeBreadcrumb = std::function<std::optional<Breadcrumb>(Breadcrumb)>;
    /// The event to send (rewritten or not), or nothing to drop it.
    using BeforeSend = std::function<std::optional<ErrorEvent>(ErrorEvent)>;

    /// The trail keeps the newest crumbs only.
    static constexpr std::size_t maxBreadcrumbs = 100;

    ErrorReporter();
    virtual ~ErrorReporter();
    ErrorReporter(const ErrorReporter &) = delete;
    ErrorReporter &operator=(const ErrorReporter &) = delete;

    void setBeforeBreadcrumb(BeforeBreadcrumb hook);
    void setBeforeSend(BeforeSend hook);

    /// Runs the before-breadcrumb hook and keeps the crumb; a hook that throws drops it.
    void addBreadcrumb(Breadcrumb crumb);
    void clearBreadcrumbs();
    std::vector<Breadcrumb> breadcrumbs() const;

    /// Reports an exception with the breadcrumbs kept so far. A before-send hook that throws
    /// drops the event: nothing it may not have cleaned leaves the process.
    void captureException(const ErrorInfo &error,
                          std::optional<std::string> stackTrace = std::nullopt,
                          ReportLevel level = ReportLevel::Error);
    void captureException(const std::exception_ptr &error,
                          std::optional<std::string> stackTrace = std::nullopt,
                          ReportLevel level = ReportLevel::Error);
    void captureMessage(std::string message, ReportLevel level = ReportLevel::Info);

    /// Calls `done` once the last event captured so far has reached the service (true) or never
    /// will (false); at once when nothing was captured yet. A reporter that hands events over
    /// as it gets them has delivered them already.
    virtual void whenDelivered(std::function<void(bool delivered)> done) { done(true); }

protected:
    /// Hands a finished, redacted event to the service.
    virtual void deliver(const ErrorEvent &event) = 0;

private:
    void send(ErrorEvent event);

    BeforeBreadcrumb m_beforeBreadcrumb;
    BeforeSend m_beforeSend;
    std::deque<Breadcrumb> m_breadcrumbs;
};

} // namespace zavro
