#include "data/services/media_server/v2/http_v2_upstream_client.h"

#include "data/services/media_server/v2/v2_request_cancellation.h"

#include "core/async/shared_outcome.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <charconv>
#include <cstdio>
#include <utility>

namespace zavro {

namespace {

using Signal = SharedOutcome<bool>;

constexpr const char *timeoutPrefix = "V2FetchTimeout(";

std::optional<std::int64_t> decimalLength(const QByteArray &text)
{
    const auto digits = text.trimmed().toStdString();
    std::int64_t value = 0;
    const auto *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc{} || stop != end || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

/// Aborts one request once, for the first reason given.
struct HttpV2UpstreamClient::AbortToken
{
    QPointer<QNetworkReply> reply;
    std::optional<std::string> reason;

    void abort(const char *why)
    {
        if (reason)
            return;
        reason = why;
        if (reply)
            reply->abort();
    }
};

const char *memberName(V2FetchTimeoutReason reason)
{
    switch (reason) {
    case V2FetchTimeoutReason::ResponseHeader: return "responseHeader";
    case V2FetchTimeoutReason::BodyInactivity: return "bodyInactivity";
    case V2FetchTimeoutReason::TotalRequest: return "totalRequest";
    }
    return "responseHeader";
}

Failure v2FetchTimeout(V2FetchTimeoutReason reason, std::chrono::microseconds budget)
{
    const auto us = budget.count();
    char text[96];
    std::snprintf(text, sizeof text, "%s%s, %lld:%02lld:%02lld.%06lld)", timeoutPrefix,
                  memberName(reason), static_cast<long long>(us / 3'600'000'000LL),
                  static_cast<long long>(us / 60'000'000LL % 60),
                  static_cast<long long>(us / 1'000'000LL % 60),
                  static_cast<long long>(us % 1'000'000LL));
    return Failure::network(std::string(text));
}

bool isV2FetchTimeout(const Failure &failure)
{
    return failure.kind() == FailureKind::Network && failure.message() &&
           failure.message()->starts_with(timeoutPrefix);
}

V2UpstreamResponse::V2UpstreamResponse() = default;
V2UpstreamResponse::~V2UpstreamResponse() = default;
V2UpstreamResponse::V2UpstreamResponse(V2UpstreamResponse &&) noexcept = default;
V2UpstreamResponse &V2UpstreamResponse::operator=(V2UpstreamResponse &&) noexcept = default;

HttpV2UpstreamClient::HttpV2UpstreamClient(std::shared_ptr<TimerSource> timers)
    : m_network(std::make_unique<QNetworkAccessManager>()),
      m_timers(timers ? std::move(timers) : qtTimerSource())
{
    m_network->setAutoDeleteReplies(false);
}

HttpV2UpstreamClient::~HttpV2UpstreamClient()
{
    // The manager deletes its replies when it goes, but a waiting GET and a handed-out body own
    // theirs: each request is aborted while the manager still lives, and the replies are no
    // children of it (see get), so each is deleted once, by its owner.
    for (const auto &started : std::exchange(m_started, {})) {
        if (const auto token = started.lock())
            token->abort("upstream client destroyed");
    }
}

QCoro::Task<Result<V2UpstreamResponse>>
HttpV2UpstreamClient::get(V2FetchBudgets budgets,
                          std::shared_ptr<V2RequestCancellation> cancellation, HttpHeaders headers,
                          QUrl uri)
{
    auto token = std::make_shared<AbortToken>();
    cancellation->onCancel([token] { token->abort("playback revoked"); });
    if (cancellation->isCancelled())
        co_return v2RequestCancelled();

    QNetworkRequest request(uri);
    request.setTransferTimeout(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(receiveTimeout).count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    std::unique_ptr<QNetworkReply> reply(m_network->get(request));
    reply->setParent(nullptr);
    token->reply = reply.get();
    std::erase_if(m_started, [](const auto &started) {
        const auto token = started.lock();
        return !token || !token->reply;
    });
    m_started.push_back(token);

    auto head = std::make_shared<Signal>();
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                     [head] { head->complete(true); });
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(),
                     [head] { head->complete(true); });
    auto budget = m_timers->createTimer([head] { head->complete(false); });
    budget->start(budgets.responseHeader);
    const bool arrived = co_await Signal::wait(head);
    budget->stop();
    if (!arrived) {
        // abort() settles the reply at once (finished fires inside it); its error is ours now.
        token->abort("response header budget exceeded");
        co_return v2FetchTimeout(V2FetchTimeoutReason::ResponseHeader, budgets.responseHeader);
    }
    if (token->reason)
        co_return v2RequestCancelled();
    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() && reply->error() != QNetworkReply::NoError) {
        // Qt's error texts carry the URL, and with it a signed query: only the error's code.
        co_return Failure::network("Upstream transport error " +
                                   std::to_string(static_cast<int>(reply->error())));
    }
    V2UpstreamResponse response;
    response.statusCode = status.isValid() ? status.toInt() : 0;
    if (reply->hasRawHeader("content-length"))
        response.contentLength = decimalLength(reply->rawHeader("content-length"));
    response.body = std::move(reply);
    response.cancel = [token] { token->abort("consumer released"); };
    co_return response;
}

} // namespace zavro
