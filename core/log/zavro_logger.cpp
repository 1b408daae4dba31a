/*
 * Each level method forwards to one private method, which redacts the message, hands a record to
 * the shared hub and then passes the same redacted text to the log hook, if one is set. The hook
 * runs directly when the caller is on the hub's thread and is posted there otherwise, so from
 * other threads it may run after the logging call has returned.
 */
#include "core/log/zavro_logger.h"

#include "core/log/log_hub.h"
#include "core/log/log_hub_thread.h"
#include "core/log/secret_redactor.h"

namespace zavro {

ZavroLogger::ZavroLogger(std::string id) : m_id(std::move(id)), m_hub(&LogHub::instance()) {}

// For example, "password=abc" comes back as "password=[REDACTED]"; a text over 64000 UTF-16 units
// is cut and ends in "[truncated]".
std::string ZavroLogger::redact(std::string_view message)
{
    // The shared rule set covers route locations and request URLs (share and claim tokens, user
    // info, signatures) as well as key/value pairs and credentials.
    return SecretRedactor::text(message);
}

void ZavroLogger::verbose(std::string_view message) const
{
    log(message, std::nullopt, std::nullopt, LogLevel::Verbose);
}

void ZavroLogger::debug(std::string_view message, std::optional<ErrorInfo> exception,
                        std::optional<std::string> stackTrace) const
{
    log(message, std::move(exception), std::move(stackTrace), LogLevel::Debug);
}

void ZavroLogger::info(std::string_view message, std::optional<ErrorInfo> exception,
                       std::optional<std::string> stackTrace) const
{
    log(message, std::move(exception), std::move(stackTrace), LogLevel::Info);
}

void ZavroLogger::warning(std::string_view message, std::optional<ErrorInfo> exception,
                          std::optional<std::string> stackTrace) const
{
    log(message, std::move(exception), std::move(stackTrace), LogLevel::Warning);
}

void ZavroLogger::error(std::string_view message, std::optional<ErrorInfo> exception,
                        std::optional<std::string> stackTrace) const
{
    log(message, std::move(exception), std::move(stackTrace), LogLevel::Error);
}

void ZavroLogger::failure(std::string_view message, bool expected,
                          std::optional<ErrorInfo> exception,
                          std::optional<std::string> stackTrace) const
{
    log(message, std::move(exception), std::move(stackTrace),
        expected ? LogLevel::Warning : LogLevel::Error);
}

void ZavroLogger::log(std::string_view message, std::optional<ErrorInfo> exception,
                      std::optional<std::string> stackTrace, LogLevel level) const
{
    // Redacted once, before the record is built, so that the hub and the hook get the same text.
    const std::string text = redact(message);
    LogRecord record;
    record.message = text;
    record.level = level;
    record.key = m_id;
    record.title = m_id;
    // Copied, not moved: the hook below still needs the exception and the stack trace after the
    // record is gone.
    record.exception = exception;
    record.stackTrace = stackTrace;
    record.time = std::chrono::system_clock::now();
    m_hub->handle(std::move(record));
    const auto &hook = logHook();
    if (!hook)
        return;
    // The error-report bridge, like the hub, belongs to the main thread.
    if (onLogHubThread())
        hook(m_id, level, text, exception, stackTrace);
    else
        postToLogHubThread([id = m_id, level, text, exception, stackTrace] {
            // The hook is read again when the posted call runs, since it may have been replaced or
            // cleared meanwhile. The captures are copies, so the call does not depend on this
            // logger still existing.
            if (const auto &current = logHook())
                current(id, level, text, exception, stackTrace);
        });
}

} // namespace zavro
