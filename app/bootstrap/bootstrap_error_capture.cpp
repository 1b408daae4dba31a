/*
 * Routes start-up errors, log records and left-over rescue lines to an error reporter, turning
 * each into a breadcrumb, an event or both. Most entry points first ask `started()`, which is true
 * once `start()` has stored the options; `steps()` in bootstrap.cpp calls it near its end, after a
 * successful initialisation. `start()` may also swap the reporter, so everything sent later goes
 * through `m_reporter` as it stands then. The recovery log upload makes no such check and relies
 * on its caller to run it after `start()`.
 */
#include "app/bootstrap/bootstrap_error_capture.h"

#include "app/bootstrap/rescue_bundle.h"
#include "core/async/uncaught_error.h"
#include "core/disk/boot_recovery_log.h"
#include "core/error_report/error_report_redaction.h"
#include "core/log/log_hub.h"
#include "core/log/persistent_log_writer.h"
#include "core/result/failure.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdio>

namespace zavro {

// `reporter` must not be null: `start()` dereferences it when there is no factory or the factory
// returns none.
BootstrapErrorCapture::BootstrapErrorCapture(std::shared_ptr<ErrorReporter> reporter,
                                             ErrorReporterFactory factory)
    : m_reporter(std::move(reporter)), m_factory(std::move(factory))
{}

void BootstrapErrorCapture::captureError(const std::exception_ptr &error,
                                         std::optional<std::string> stackTrace)
{
    if (!error)
        return;
    // The hub comes before the `started()` check, so an early failure is still logged. The trace
    // is passed without a move because the reporter needs it below.
    LogHub::instance().handleError(ErrorInfo::of(error), stackTrace);
    if (!started())
        return;
    if (isCancelledConnectionAttempt(error)) {
        Breadcrumb crumb;
        crumb.message = ErrorInfo::of(error).text;
        crumb.category = "unhandled";
        crumb.level = ReportLevel::Warning;
        crumb.timestamp = std::chrono::system_clock::now();
        m_reporter->addBreadcrumb(std::move(crumb));
        return;
    }
    m_reporter->captureException(error, std::move(stackTrace));
}

void BootstrapErrorCapture::start(ErrorReportingOptions options)
{
    // The swap precedes the two hooks, which would otherwise stay on the replaced reporter. A
    // factory that returns null leaves the current one in place.
    if (m_factory) {
        if (auto made = m_factory(options))
            m_reporter = std::move(made);
    }
    m_reporter->setBeforeBreadcrumb(&ErrorReportRedaction::beforeBreadcrumb);
    m_reporter->setBeforeSend(&ErrorReportRedaction::beforeSend);
    // Stored last: this makes `started()` true, and by then the redaction hooks are set. The move
    // also has to follow the factory call, which reads the options.
    m_options = std::move(options);
}

bool BootstrapErrorCapture::shouldCapture(LogLevel level)
{
    return level == LogLevel::Critical || level == LogLevel::Error;
}

ReportLevel BootstrapErrorCapture::reportLevelOf(LogLevel level)
{
    switch (level) {
    case LogLevel::Critical: return ReportLevel::Fatal;
    case LogLevel::Error: return ReportLevel::Error;
    case LogLevel::Warning: return ReportLevel::Warning;
    case LogLevel::Info: return ReportLevel::Info;
    case LogLevel::Debug:
    case LogLevel::Verbose: return ReportLevel::Debug;
    }
    // Reached only by a value outside the enumerators; the switch returns for each named level.
    return ReportLevel::Debug;
}

// A warning leaves one breadcrumb and stops at `shouldCapture`; an error with an exception leaves
// an error breadcrumb, then an exception event at the same level.
void BootstrapErrorCapture::bridgeRecord(const std::string &component, LogLevel level,
                                         const std::string &message,
                                         const std::optional<ErrorInfo> &exception,
                                         const std::optional<std::string> &stackTrace)
{
    if (!started())
        return;
    // A failing report never fails the code that logged.
    try {
        const auto mapped = reportLevelOf(level);
        Breadcrumb crumb;
        crumb.message = message;
        crumb.category = component;
        if (exception)
            crumb.data = std::make_shared<const nlohmann::ordered_json>(
                nlohmann::ordered_json{{"exception", exception->text}});
        crumb.type = exception ? BreadcrumbType::Error : BreadcrumbType::Log;
        crumb.level = mapped;
        crumb.timestamp = std::chrono::system_clock::now();
        m_reporter->addBreadcrumb(std::move(crumb));
        if (!shouldCapture(level))
            return;
        if (exception)
            m_reporter->captureException(*exception, stackTrace, mapped);
        else
            m_reporter->captureMessage(message.empty() ? "<no message>" : message, mapped);
    } catch (...) {
        // Written to stderr because this function is itself the log hook, so logging here could
        // lead back into it.
        std::fprintf(stderr, "[Bootstrap] an error report could not be made\n");
    }
}

void BootstrapErrorCapture::logWriterFailed(const std::string &text)
{
    // Printed before the check, since the writer starts earlier than reporting and its first
    // failures would otherwise leave no trace here.
    std::fprintf(stderr, "[PersistentLogWriter] %s\n", text.c_str());
    if (!started())
        return;
    if (PersistentLogWriter::isStallReport(text))
        m_reporter->captureMessage("Local log writer slow: " + text, ReportLevel::Warning);
    else
        m_reporter->captureMessage("Local log writer unavailable: " + text, ReportLevel::Error);
}

void BootstrapErrorCapture::uploadAndClearRecoveryLog(const std::optional<RescueBundle> &bundle)
{
    if (!bundle || !bundle->recoveryLog)
        return;
    try {
        auto &log = *bundle->recoveryLog;
        if (!log.hasEntries())
            return;
        const auto entries = log.readAll();
        if (!entries || entries->empty()) {
            log.clear();
            return;
        }
        // The breadcrumbs are added before the summary message, so the reporter already holds them
        // when that event is made.
        for (const auto &entry : *entries) {
            Breadcrumb crumb;
            crumb.message = entry;
            crumb.category = "boot.rescue";
            crumb.type = BreadcrumbType::Log;
            crumb.level = ReportLevel::Warning;
            crumb.timestamp = std::chrono::system_clock::now();
            m_reporter->addBreadcrumb(std::move(crumb));
        }
        const auto n = entries->size();
        m_reporter->captureMessage("Boot recovery occurred (" + std::to_string(n) + " entr" +
                                       (n == 1 ? "y" : "ies") + ")",
                                   ReportLevel::Warning);
        // Cleared only once the lines have left: until then the next start sends them again.
        m_reporter->whenDelivered([recoveryLog = bundle->recoveryLog](bool delivered) {
            if (!delivered)
                return;
            // Needs its own try: the callback may run after the enclosing one has been left.
            // Capturing the shared pointer keeps the log alive until then.
            try {
                recoveryLog->clear();
            } catch (...) {
                reportUncaughtError(std::current_exception());
            }
        });
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}

std::string truncateForRecoveryLog(const std::string &text)
{
    constexpr qsizetype limit = 240;
    // UCS-4 gives one element per code point, where a `QString` would count an emoji as two. A
    // text of 240 is returned unchanged; one of 241 becomes 240 plus the ellipsis, so the result
    // can be 241 long.
    const auto wide = QString::fromStdString(text).toUcs4();
    if (wide.size() <= limit)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(wide.constData()), limit)
               .toStdString() +
           "\u2026";
}

} // namespace zavro
