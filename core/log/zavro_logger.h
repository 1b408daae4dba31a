#pragma once

#include "core/log/log_record.h"

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

class LogHub;

/// The logger a class owns, named after it. Redacts every message (secrets and tokens in URLs)
/// before the hub, its observers or the log hook see it.
class ZavroLogger
{
public:
    explicit ZavroLogger(std::string id);

    const std::string &id() const { return m_id; }

    void verbose(std::string_view message) const;
    void debug(std::string_view message, std::optional<ErrorInfo> exception = std::nullopt,
               std::optional<std::string> stackTrace = std::nullopt) const;
    void info(std::string_view message, std::optional<ErrorInfo> exception = std::nullopt,
              std::optional<std::string> stackTrace = std::nullopt) const;
    void warning(std::string_view message, std::optional<ErrorInfo> exception = std::nullopt,
                 std::optional<std::string> stackTrace = std::nullopt) const;
    void error(std::string_view message, std::optional<ErrorInfo> exception = std::nullopt,
               std::optional<std::string> stackTrace = std::nullopt) const;
    /// Warning when `expected` (see isExpectedFailure), else error.
    void failure(std::string_view message, bool expected,
                 std::optional<ErrorInfo> exception = std::nullopt,
                 std::optional<std::string> stackTrace = std::nullopt) const;

    /// The redaction every message gets.
    static std::string redact(std::string_view message);

private:
    void log(std::string_view message, std::optional<ErrorInfo> exception,
             std::optional<std::string> stackTrace, LogLevel level) const;

    std::string m_id;
    LogHub *m_hub;
};

} // namespace zavro
