/*
 * Performs one upstream GET by turning the arguments into an UpstreamRequest and its outcome into
 * a V2UpstreamResponse or a Failure. It waits for the head only; the body is handed on as a live
 * reply owned by the response. Timeouts and cancellations are told apart from other failures by
 * kind and message text, so the functions that make them and those that recognise them share the
 * same constants.
 */
#include "data/services/media_server/v2/http_v2_upstream_client.h"

#include "data/services/media_server/upstream_client.h"

#include <QNetworkReply>
#include <QPointer>

#include <charconv>
#include <cstdio>
#include <utility>

namespace zavro {

namespace {

constexpr const char *timeoutPrefix = "V2FetchTimeout(";
constexpr const char *cancelledMessage = "V2RequestCancelled";

// None for an empty, signed, partly numeric or overflowing value, such as "12, 12", so a bad
// header reads as an unknown length.
std::optional<std::int64_t> decimalLength(const std::string &text)
{
    const auto digits = QByteArray::fromStdString(text).trimmed().toStdString();
    std::int64_t value = 0;
    const auto *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc{} || stop != end || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

const char *memberName(V2FetchTimeoutReason reason)
{
    switch (reason) {
    case V2FetchTimeoutReason::ResponseHeader: return "responseHeader";
    case V2FetchTimeoutReason::BodyInactivity: return "bodyInactivity";
    case V2FetchTimeoutReason::TotalRequest: return "totalRequest";
    }
    // Reached only for a value outside the enumerators; with no default case above, the compiler
    // can warn when a new one is not handled.
    return "responseHeader";
}

Failure v2FetchTimeout(V2FetchTimeoutReason reason, std::chrono::microseconds budget)
{
    const auto us = budget.count();
    char text[96];
    // Minutes and seconds are reduced modulo 60, hours are not: 3,725,000,000 µs is written as
    // 1:02:05.000000.
    std::snprintf(text, sizeof text, "%s%s, %lld:%02lld:%02lld.%06lld)", timeoutPrefix,
                  memberName(reason), static_cast<long long>(us / 3'600'000'000LL),
                  static_cast<long long>(us / 60'000'000LL % 60),
                  static_cast<long long>(us / 1'000'000LL % 60),
                  static_cast<long long>(us % 1'000'000LL));
    return Failure::network(std::string(text));
}

// Matches the prefix alone, since the reason and the budget after it vary.
bool isV2FetchTimeout(const Failure &failure)
{
    return failure.kind() == FailureKind::Network && failure.message() &&
           failure.message()->starts_with(timeoutPrefix);
}

// These are defined here because the header only declares QNetworkReply, and the unique_ptr needs
// the full type to delete it.
V2UpstreamResponse::V2UpstreamResponse() = default;
V2UpstreamResponse::~V2UpstreamResponse() = default;
V2UpstreamResponse::V2UpstreamResponse(V2UpstreamResponse &&) noexcept = default;
V2UpstreamResponse &V2UpstreamResponse::operator=(V2UpstreamResponse &&) noexcept = default;

Failure v2RequestCancelled()
{
    return Failure::cancelled(cancelledMessage);
}

bool isV2RequestCancelled(const Failure &failure)
{
    // The message is compared as well, so a cancellation raised elsewhere with another text is not
    // taken for this one.
    return failure.kind() == FailureKind::Cancelled && failure.message() == cancelledMessage;
}

HttpV2UpstreamClient::HttpV2UpstreamClient(std::shared_ptr<TimerSource> timers)
    : m_client(std::make_shared<UpstreamClient>(timers ? std::move(timers) : qtTimerSource()))
{}

HttpV2UpstreamClient::HttpV2UpstreamClient(std::shared_ptr<UpstreamClient> client)
    : m_client(std::move(client))
{}

HttpV2UpstreamClient::~HttpV2UpstreamClient() = default;

// The parameters are taken by value so that they live in the coroutine's frame while it is
// suspended.
QCoro::Task<Result<V2UpstreamResponse>>
HttpV2UpstreamClient::get(V2FetchBudgets budgets, std::shared_ptr<HttpCancelToken> cancellation,
                          HttpHeaders headers, QUrl uri)
{
    UpstreamRequest request;
    request.url = std::move(uri);
    // The media server's header callback already gave credentials only to their own origin, and
    // with no redirect followed they reach no other.
    const auto origin = originOf(request.url);
    for (auto &[name, value] : headers) {
        // Authorization leaves the plain header list and travels paired with the origin of the
        // requested URL.
        if (sameHeaderName(name, "authorization"))
            request.authorization.emplace(value, origin);
        else
            request.headers.emplace_back(std::move(name), std::move(value));
    }
    request.headBudget = budgets.responseHeader;
    request.maxRedirects = 0;
    request.silenceTimeout = receiveTimeout;
    request.connectTimeout = connectTimeout;
    request.cancel = cancellation;
    auto fetching = m_client->fetch(std::move(request));
    auto outcome = co_await std::move(fetching);
    if (const auto *failure = std::get_if<UpstreamFailure>(&outcome)) {
        // The budget is tested first, so an outcome with both flags set is reported as a timeout.
        if (failure->budgetExceeded)
            co_return v2FetchTimeout(V2FetchTimeoutReason::ResponseHeader, budgets.responseHeader);
        if (failure->cancelled)
            co_return v2RequestCancelled();
        // Qt's error texts carry the URL, and with it a signed query: only the error's code.
        co_return Failure::network("Upstream transport error " +
                                   std::to_string(static_cast<int>(failure->error)));
    }
    auto head = std::get<UpstreamHead>(std::move(outcome));
    V2UpstreamResponse response;
    response.statusCode = head.status;
    if (const auto length = headerValue(head.headers, "content-length"))
        response.contentLength = decimalLength(*length);
    // Taken before ownership moves to the body, as head.reply is null afterwards. The QPointer
    // turns null when the reply is destroyed, so cancelling after the body is gone does nothing,
    // where a plain pointer would dangle.
    QPointer<QNetworkReply> reply = head.reply.get();
    response.body = std::move(head.reply);
    response.cancel = [reply] {
        if (reply)
            reply->abort();
    };
    co_return response;
}

} // namespace zavro
