#pragma once

#include "core/error_report/breadcrumb.h"
#include "core/log/log_record.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// One report: a captured exception or a captured message, with the breadcrumbs kept up to then.
struct ErrorEvent
{
    ReportLevel level = ReportLevel::Error;
    /// The captured exception's type and text; none for a captured message.
    std::optional<ErrorInfo> exception;
    std::optional<std::string> stackTrace;
    /// The captured message; none for a captured exception.
    std::optional<std::string> message;
    /// Extra structured details; null when there are none.
    std::shared_ptr<const nlohmann::ordered_json> extra;
    std::vector<Breadcrumb> breadcrumbs;
    std::chrono::system_clock::time_point timestamp{};
};

} // namespace zavro
