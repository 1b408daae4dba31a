#pragma once

#include "core/error_report/breadcrumb.h"
#include "core/log/log_record.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The HTTP request an error happened in, as a report carries it.
struct ErrorRequest
{
    std::optional<std::string> url;
    std::optional<std::string> queryString;
    /// The Cookie header's text; none when the request had no cookies.
    std::optional<std::string> cookies;
    /// The request body as plain data; null when there is none.
    std::shared_ptr<const nlohmann::ordered_json> data;
    /// Header name to value (an object); null when there are none.
    std::shared_ptr<const nlohmann::ordered_json> headers;
    /// The server environment (an object of texts); null when there is none.
    std::shared_ptr<const nlohmann::ordered_json> env;
    std::optional<std::string> fragment;
};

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
    /// Short indexed texts, such as the release channel.
    std::map<std::string, std::string> tags;
    /// Named context objects (device, app, ...); an object, or null when there are none.
    std::shared_ptr<const nlohmann::ordered_json> contexts;
    std::optional<ErrorRequest> request;
    std::chrono::system_clock::time_point timestamp{};
};

} // namespace zavro
