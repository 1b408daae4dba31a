#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

class Failure;

enum class LogLevel { Verbose, Debug, Info, Warning, Error, Critical };

/// The level's name as the persistent log writes it: "verbose" ... "critical".
const char *logLevelName(LogLevel level);

/// An error attached to a log record: the thrown or failed thing's type name and its text form.
struct ErrorInfo
{
    std::string typeName;
    std::string text;

    ErrorInfo(std::string typeName, std::string text)
        : typeName(std::move(typeName)), text(std::move(text))
    {}
    ErrorInfo(const Failure &failure);          // NOLINT: a failure is the usual attachment
    ErrorInfo(const std::exception &exception); // NOLINT
    static ErrorInfo of(const std::exception_ptr &error);
    bool operator==(const ErrorInfo &) const = default;
};

/// One record of the log hub. For records of a `ZavroLogger`, key and title are its id.
struct LogRecord
{
    std::string message;
    LogLevel level = LogLevel::Info;
    std::string key;
    std::string title;
    std::optional<ErrorInfo> exception;
    std::optional<std::string> stackTrace;
    std::chrono::system_clock::time_point time;
    /// True for errors handed to the hub directly (uncaught errors), not through a logger.
    bool isErrorRecord = false;
};

} // namespace zavro
