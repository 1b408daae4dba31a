#include "data/services/remote/transport_failure.h"

#include "core/format/trim.h"
#include "core/log/secret_redactor.h"

#include <array>
#include <cctype>
#include <charconv>
#include <span>
#include <string>

namespace zavro {

namespace {

std::string messageOf(const HttpError &error)
{
    return redactSensitiveUrl(error.message.value_or(transportErrorKindName(error.kind)));
}

bool hasTransportCause(const HttpError &error)
{
    return error.cause == TransportCause::socket || error.cause == TransportCause::httpProtocol;
}

/// A run of decimal digits of exactly `digits` characters (or 1 to `digits` when `exact` is
/// false), taken from the front of `text`.
std::optional<int> takeNumber(std::string_view &text, std::size_t minDigits, std::size_t maxDigits)
{
    std::size_t length = 0;
    while (length < text.size() && length < maxDigits &&
           std::isdigit(static_cast<unsigned char>(text[length])))
        ++length;
    if (length < minDigits)
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + length, value);
    text.remove_prefix(length);
    return value;
}

bool takeLiteral(std::string_view &text, std::string_view literal)
{
    if (!text.starts_with(literal))
        return false;
    text.remove_prefix(literal.size());
    return true;
}

std::optional<int> takeMonth(std::string_view &text)
{
    static constexpr std::array<std::string_view, 12> months{
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t i = 0; i < months.size(); ++i) {
        if (takeLiteral(text, months[i]))
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

bool takeDayName(std::string_view &text, bool longForm)
{
    static constexpr std::array<std::string_view, 7> shortNames{"Mon", "Tue", "Wed", "Thu",
                                                                "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 7> longNames{
        "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (const auto name : longForm ? std::span<const std::string_view>(longNames)
                                    : std::span<const std::string_view>(shortNames)) {
        if (takeLiteral(text, name))
            return true;
    }
    return false;
}

struct ClockTime
{
    int hour = 0;
    int minute = 0;
    int second = 0;
};

std::optional<ClockTime> takeClock(std::string_view &text)
{
    const auto hour = takeNumber(text, 2, 2);
    if (!hour || !takeLiteral(text, ":"))
        return std::nullopt;
    const auto minute = takeNumber(text, 2, 2);
    if (!minute || !takeLiteral(text, ":"))
        return std::nullopt;
    const auto second = takeNumber(text, 2, 2);
    if (!second || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    return ClockTime{*hour, *minute, *second};
}

std::optional<std::chrono::system_clock::time_point> instant(int year, int month, int day,
                                                             ClockTime clock)
{
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days{date} + std::chrono::hours{clock.hour} +
           std::chrono::minutes{clock.minute} + std::chrono::seconds{clock.second};
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<std::chrono::system_clock::time_point> imfFixdate(std::string_view text)
{
    if (!takeDayName(text, false) || !takeLiteral(text, ", "))
        return std::nullopt;
    const auto day = takeNumber(text, 2, 2);
    if (!day || !takeLiteral(text, " "))
        return std::nullopt;
    const auto month = takeMonth(text);
    if (!month || !takeLiteral(text, " "))
        return std::nullopt;
    const auto year = takeNumber(text, 4, 4);
    if (!year || !takeLiteral(text, " "))
        return std::nullopt;
    const auto clock = takeClock(text);
    if (!clock || text != " GMT")
        return std::nullopt;
    return instant(*year, *month, *day, *clock);
}

// "Sunday, 06-Nov-94 08:49:37 GMT"; a two-digit year more than 50 years ahead is in the past
// century.
std::optional<std::chrono::system_clock::time_point>
rfc850(std::string_view text, std::chrono::system_clock::time_point now)
{
    if (!takeDayName(text, true) || !takeLiteral(text, ", "))
        return std::nullopt;
    const auto day = takeNumber(text, 2, 2);
    if (!day || !takeLiteral(text, "-"))
        return std::nullopt;
    const auto month = takeMonth(text);
    if (!month || !takeLiteral(text, "-"))
        return std::nullopt;
    const auto shortYear = takeNumber(text, 2, 2);
    if (!shortYear || !takeLiteral(text, " "))
        return std::nullopt;
    const auto clock = takeClock(text);
    if (!clock || text != " GMT")
        return std::nullopt;
    const int thisYear = static_cast<int>(
        std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(now)}.year());
    int year = thisYear / 100 * 100 + *shortYear;
    if (year > thisYear + 50)
        year -= 100;
    return instant(year, *month, *day, *clock);
}

// "Sun Nov  6 08:49:37 1994"
std::optional<std::chrono::system_clock::time_point> asctime(std::string_view text)
{
    if (!takeDayName(text, false) || !takeLiteral(text, " "))
        return std::nullopt;
    const auto month = takeMonth(text);
    if (!month || !takeLiteral(text, " "))
        return std::nullopt;
    takeLiteral(text, " ");
    const auto day = takeNumber(text, 1, 2);
    if (!day || !takeLiteral(text, " "))
        return std::nullopt;
    const auto clock = takeClock(text);
    if (!clock || !takeLiteral(text, " "))
        return std::nullopt;
    const auto year = takeNumber(text, 4, 4);
    if (!year || !text.empty())
        return std::nullopt;
    return instant(*year, *month, *day, *clock);
}

std::optional<std::chrono::system_clock::time_point>
parseHttpDateAt(std::string_view text, std::chrono::system_clock::time_point now)
{
    if (auto time = imfFixdate(text))
        return time;
    if (auto time = rfc850(text, now))
        return time;
    return asctime(text);
}

} // namespace

Failure failureFromTransportError(const HttpError &error)
{
    const auto message = messageOf(error);
    const auto status = httpStatusOf(error);
    if (!status) {
        switch (error.kind) {
        case TransportErrorKind::connectionTimeout:
        case TransportErrorKind::sendTimeout:
        case TransportErrorKind::receiveTimeout:
        case TransportErrorKind::connectionError: return Failure::network(message);
        case TransportErrorKind::cancel: return Failure::cancelled(message);
        default:
            return hasTransportCause(error) ? Failure::network(message) : Failure::unknown(message);
        }
    }
    switch (*status) {
    case 401: return Failure::unauthorized(message);
    case 403: return Failure::permissionDenied(message);
    case 404: return Failure::notFound(message);
    case 429: return Failure::rateLimited(retryAfterOf(error.response), message);
    default: return Failure::server(*status, error.response->statusText, message);
    }
}

std::optional<Failure> outageFromTransportError(const HttpError &error)
{
    const auto status = httpStatusOf(error);
    if (!status) {
        if (error.kind == TransportErrorKind::connectionError ||
            (error.kind == TransportErrorKind::unknown && hasTransportCause(error)))
            return Failure::sourceUnavailable(std::nullopt, messageOf(error));
        return std::nullopt;
    }
    if (*status >= 500 && *status <= 599)
        return Failure::sourceUnavailable(*status, "HTTP " + std::to_string(*status));
    return std::nullopt;
}

std::optional<Failure> backpressureFromTransportError(const HttpError &error)
{
    const auto status = httpStatusOf(error);
    if (status == 429 || status == 503)
        return Failure::rateLimited(retryAfterOf(error.response),
                                    "HTTP " + std::to_string(*status));
    return std::nullopt;
}

bool isExpectedTransportFailure(const HttpError &error)
{
    return failureFromTransportError(error).isExpected();
}

std::optional<std::chrono::milliseconds> retryAfterOf(const std::optional<HttpResponse> &response,
                                                      std::chrono::system_clock::time_point now)
{
    if (!response)
        return std::nullopt;
    const auto value = response->header("retry-after");
    if (!value)
        return std::nullopt;
    return parseRetryAfter(std::string_view{*value}, now);
}

std::optional<std::chrono::milliseconds> retryAfterOf(const std::optional<HttpResponse> &response)
{
    return retryAfterOf(response, std::chrono::system_clock::now());
}

std::optional<std::chrono::milliseconds> parseRetryAfter(std::optional<std::string_view> text,
                                                         std::chrono::system_clock::time_point now)
{
    if (!text)
        return std::nullopt;
    const auto value = trimmedView(*text);
    if (value.empty())
        return std::nullopt;
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (end == value.data() + value.size()) {
        if (error != std::errc{} || seconds < 0)
            return std::nullopt;
        // Past about 292 years the count no longer fits; no server means that.
        constexpr std::int64_t maxSeconds = std::int64_t{1} << 33;
        return std::chrono::seconds{std::min(seconds, maxSeconds)};
    }
    const auto date = parseHttpDateAt(value, now);
    if (!date)
        return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*date - now);
    return std::max(left, std::chrono::milliseconds{0});
}

std::optional<std::chrono::milliseconds> parseRetryAfter(std::optional<std::string_view> text)
{
    return parseRetryAfter(text, std::chrono::system_clock::now());
}

std::optional<std::chrono::system_clock::time_point> parseHttpDate(std::string_view text)
{
    return parseHttpDateAt(text, std::chrono::system_clock::now());
}

std::optional<int> httpStatusOf(const HttpError &error)
{
    if (!error.response || error.response->status == 0)
        return std::nullopt;
    return error.response->status;
}

} // namespace zavro
