#pragma once

#include "data/services/remote/http_client.h"

#include "core/result/failure.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace zavro {

/// The failure of an HTTP client error for callers that use the client directly (downloads, link
/// resolution). Unlike the REST helper's error-answer table, 403 is PermissionDenied and 429 is
/// RateLimited here. The message is the error's own, or its kind's name, with URLs redacted.
Failure failureFromTransportError(const HttpError &error);

/// The status of the answer the error carries; none when no answer came (status 0 included).
std::optional<int> httpStatusOf(const HttpError &error);

/// The source is down: a connection error (or an unknown one over a socket or HTTP protocol
/// fault) without status, or a status from 500 to 599. None otherwise.
std::optional<Failure> outageFromTransportError(const HttpError &error);

/// The source asks to slow down: status 429 or 503, with the retry delay of "retry-after".
std::optional<Failure> backpressureFromTransportError(const HttpError &error);

/// The mapped failure is of a kind that is normal in the field: log it as a warning.
bool isExpectedTransportFailure(const HttpError &error);

/// "retry-after" of an answer; none without answer or header.
std::optional<std::chrono::milliseconds> retryAfterOf(const std::optional<HttpResponse> &response,
                                                      std::chrono::system_clock::time_point now);
std::optional<std::chrono::milliseconds> retryAfterOf(const std::optional<HttpResponse> &response);

/// A "retry-after" value: whole seconds (negative is none), or an HTTP date in any of the three
/// forms of HTTP/1.1, as the time left until it (zero when past). Anything else is none.
std::optional<std::chrono::milliseconds> parseRetryAfter(std::optional<std::string_view> text,
                                                         std::chrono::system_clock::time_point now);
std::optional<std::chrono::milliseconds> parseRetryAfter(std::optional<std::string_view> text);

/// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
/// "Sun Nov  6 08:49:37 1994"); none for any other text or a day that does not exist.
std::optional<std::chrono::system_clock::time_point> parseHttpDate(std::string_view text);

} // namespace zavro
