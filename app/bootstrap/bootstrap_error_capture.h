#pragma once

#include "core/error_report/error_reporter.h"
#include "core/error_report/unsent_error_reporter.h"
#include "core/log/log_record.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

struct RescueBundle;

/// How error reporting is started. The DSN is a setting; without one nothing leaves the process.
/// Reports carry no screenshots: a screenshot of the App shows names, teams and video frames that
/// no redaction can clean.
struct ErrorReportingOptions
{
    std::string dsn;
    std::string environment = "production";
    double tracesSampleRate = 0.1;
    bool attachScreenshot = false;
    bool sendDefaultPersonalData = false;
    /// Where reports wait until the endpoint took them; empty without a support directory.
    std::string backlogDirectory;
};

/// Makes the reporter that runs once reporting starts, from the options.
using ErrorReporterFactory =
    std::function<std::shared_ptr<ErrorReporter>(const ErrorReportingOptions &)>;

/// The one place where start-up reports errors: every error that escapes start-up or later
/// asynchronous work, the log records of the error-report bridge and the boot recovery log. Until
/// reporting has started, errors reach the log hub (and so the persistent log) only. Main thread.
class BootstrapErrorCapture
{
public:
    /// `reporter` records until reporting starts; `factory`, when given, makes the one that
    /// takes over then.
    explicit BootstrapErrorCapture(std::shared_ptr<ErrorReporter> reporter,
                                   ErrorReporterFactory factory = {});

    /// Reports one escaped error: to the log hub, and once reporting runs either as a warning
    /// breadcrumb (a cancelled connection attempt) or as an exception event.
    void captureError(const std::exception_ptr &error,
                      std::optional<std::string> stackTrace = std::nullopt);

    /// Starts reporting with these options; from now on the reporter records, its hooks redact
    /// every breadcrumb and event.
    void start(ErrorReportingOptions options);
    bool started() const { return m_options.has_value(); }
    const std::optional<ErrorReportingOptions> &options() const { return m_options; }
    ErrorReporter &reporter() const { return *m_reporter; }

    /// The function installed as the log hook: each component record becomes a breadcrumb, and
    /// records at error and critical also an event.
    void bridgeRecord(const std::string &component, LogLevel level, const std::string &message,
                      const std::optional<ErrorInfo> &exception,
                      const std::optional<std::string> &stackTrace);
    /// The persistent log writer's failure callback.
    void logWriterFailed(const std::string &text);

    /// Sends each line of the boot recovery log as a breadcrumb with one summary message, and
    /// clears the log once the summary has been delivered. Never fails: an error goes to the
    /// uncaught-error handler and leaves the log as it was for the next start.
    void uploadAndClearRecoveryLog(const std::optional<RescueBundle> &bundle);

    /// Critical and error records are captured as events; the others are breadcrumbs only.
    static bool shouldCapture(LogLevel level);
    static ReportLevel reportLevelOf(LogLevel level);

private:
    std::shared_ptr<ErrorReporter> m_reporter;
    ErrorReporterFactory m_factory;
    std::optional<ErrorReportingOptions> m_options;
};

/// A text of at most 240 characters, else its first 240 followed by "…"; counted in characters,
/// so a cut never splits one.
std::string truncateForRecoveryLog(const std::string &text);

} // namespace zavro
