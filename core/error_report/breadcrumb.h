#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

enum class ReportLevel { Debug, Info, Warning, Error, Fatal };
/// "debug", "info", "warning", "error", "fatal".
const char *reportLevelName(ReportLevel level);

enum class BreadcrumbType { Log, Error };
/// "log", "error".
const char *breadcrumbTypeName(BreadcrumbType type);

/// One step of the trail an error report carries: what happened shortly before the error.
struct Breadcrumb
{
    std::string message;
    std::optional<std::string> category;
    /// Structured details; null when there are none. Shared and immutable: a hook that rewrites
    /// the data puts a new object here.
    std::shared_ptr<const nlohmann::ordered_json> data;
    BreadcrumbType type = BreadcrumbType::Log;
    ReportLevel level = ReportLevel::Info;
    /// Set by the reporter when left at its default.
    std::chrono::system_clock::time_point timestamp{};
};

} // namespace zavro
