/*
 * Fetches a URL up to its response head and hands the open reply to the caller, who may read the
 * body as text with readText. fetch sends one request per redirect hop, then sleeps on a signal
 * that the reply's own signals complete with true and the connect and head-budget timers with
 * false; flags tell afterwards which timer fired. The reply belongs to the fetch until it is moved
 * into the result, while weak pointers in the client and the cancel state let the destructor or
 * the token abort it.
 */
#include "data/services/media_server/upstream_client.h"

#include "data/services/remote/http_client.h"

#include "core/async/shared_outcome.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zavro {

namespace {

using Signal = SharedOutcome<bool>;

/// The reply of a request's current hop, for its cancel token's callback, which outlives the
/// fetch while a body is read.
struct CancelState
{
    QPointer<QNetworkReply> reply;
    bool cancelled = false;
};

QNetworkRequest networkRequest(const QUrl &url, const UpstreamRequest &upstream)
{
    const auto &headers = upstream.headers;
    const auto &auth = upstream.authorization;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(upstream.silenceTimeout.count()));
    for (const auto &[name, value] : headers) {
        // Host has to come from the URL of the current hop, and Authorization goes out solely
        // through the origin check below, so a copy among the caller's headers is dropped.
        if (sameHeaderName(name, "authorization") || sameHeaderName(name, "host"))
            continue;
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    if (auth && originOf(url) == auth->second)
        request.setRawHeader("Authorization", QByteArray::fromStdString(auth->first));
    return request;
}

} // namespace

bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    // Qt numbers content errors from 201 and server errors from 401: TimeoutError (4) counts,
    // ContentNotFoundError (203) and InternalServerError (401) do not.
    return (code >= 1 && code < 200) || (code >= 300 && code < 400);
}

UpstreamClient::UpstreamClient(std::shared_ptr<TimerSource> timers)
    : m_network(std::make_unique<QNetworkAccessManager>()), m_timers(std::move(timers))
{
    m_network->setAutoDeleteReplies(false);
}

// The alive flag falls first: abort() emits finished, and a fetch resumed by it must see that the
// client is gone before it touches a member.
UpstreamClient::~UpstreamClient()
{
    *m_alive = false;
    // The manager deletes its children when it goes, but a waiting fetch and a handed-out body
    // own their replies: each is aborted while the manager still lives, and none is a child of
    // it (see fetch), so each is deleted once, by its owner.
    for (const auto &reply : std::exchange(m_started, {})) {
        if (reply)
            reply->abort();
    }
}

QCoro::Task<> sleepFor(std::shared_ptr<TimerSource> timers, std::chrono::milliseconds delay)
{
    auto done = std::make_shared<Signal>();
    auto timer = timers->createTimer([done] { done->complete(true); });
    timer->start(delay);
    co_await Signal::wait(done);
}

QCoro::Task<UpstreamOutcome> UpstreamClient::fetch(UpstreamRequest request)
{
    const auto alive = m_alive;
    auto cancelState = std::make_shared<CancelState>();
    if (request.cancel) {
        if (request.cancel->isCancelled())
            co_return UpstreamFailure{false, true, QNetworkReply::OperationCanceledError,
                                      "request cancelled"};
        // Kept for the body's sake after the head arrived; the reply pointer clears itself.
        request.cancel->onCancel([cancelState] {
            cancelState->cancelled = true;
            if (cancelState->reply)
                cancelState->reply->abort();
        });
    }
    // The budget covers every hop of a redirect chain up to the final head, and only that.
    auto budgetOut = std::make_shared<bool>(false);
    // The budget timer outlasts single hops, so it reaches the signal of the present hop through
    // this slot, which is empty while no hop is waiting.
    auto current = std::make_shared<std::shared_ptr<Signal>>();
    std::unique_ptr<OneShotTimer> budget;
    if (request.headBudget) {
        budget = m_timers->createTimer([budgetOut, current] {
            *budgetOut = true;
            if (*current)
                (*current)->complete(false);
        });
        budget->start(*request.headBudget);
    }
    QUrl url = request.url;
    for (int hop = 0;; ++hop) {
        ++m_requests;
        std::unique_ptr<QNetworkReply> reply(m_network->get(networkRequest(url, request)));
        reply->setParent(nullptr);
        cancelState->reply = reply.get();
        std::erase_if(m_started, [](const auto &started) { return started.isNull(); });
        m_started.emplace_back(reply.get());
        auto settled = std::make_shared<Signal>();
        *current = settled;
        // The connect phase: from the socket's first step until the request is out. A request
        // that goes out on a connection kept from an earlier one never starts it.
        auto connectOut = std::make_shared<bool>(false);
        auto connecting =
            std::shared_ptr<OneShotTimer>(m_timers->createTimer([connectOut, settled] {
                *connectOut = true;
                settled->complete(false);
            }));
        // The handlers stay connected to the reply after it is handed out; holding the timer
        // weakly, they no longer reach it once `connecting` is reset.
        const std::weak_ptr<OneShotTimer> connectTimer = connecting;
        const auto connectTimeout = request.connectTimeout;
        auto sent = std::make_shared<bool>(false);
        QObject::connect(reply.get(), &QNetworkReply::socketStartedConnecting, reply.get(),
                         [connectTimer, connectTimeout, sent] {
                             if (const auto timer = connectTimer.lock(); timer && !*sent)
                                 timer->start(connectTimeout);
                         });
        const auto connected = [connectTimer, sent] {
            *sent = true;
            if (const auto timer = connectTimer.lock())
                timer->stop();
        };
        QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), connected);
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                         [settled, connected] {
                             connected();
                             settled->complete(true);
                         });
        // A reply that fails before any head also settles with true; the missing status code below
        // then marks it as a failure.
        QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [settled, connected] {
            connected();
            settled->complete(true);
        });
        const bool headArrived = co_await Signal::wait(settled);
        current->reset();
        connecting.reset();
        if (!headArrived) {
            // abort() settles the reply at once (finished fires inside it).
            reply->abort();
            // When both timers have fired, the budget is the one reported.
            if (*connectOut && !*budgetOut)
                co_return UpstreamFailure{false, false, QNetworkReply::TimeoutError,
                                          "connect time-out", true};
            co_return UpstreamFailure{true, false, QNetworkReply::OperationCanceledError,
                                      "head budget exceeded"};
        }
        if (!*alive || cancelState->cancelled)
            co_return UpstreamFailure{false, true, QNetworkReply::OperationCanceledError,
                                      "request cancelled"};
        // The budget flag is set apart from the signal, so a head can settle the wait and still
        // come back with the budget spent; it is dropped then.
        if (*budgetOut) {
            reply->abort();
            co_return UpstreamFailure{true, false, QNetworkReply::OperationCanceledError,
                                      "head budget exceeded"};
        }
        const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            co_return UpstreamFailure{false, false, reply->error(),
                                      reply->errorString().toStdString()};
        const int code = status.toInt();
        const auto location = reply->header(QNetworkRequest::LocationHeader).toUrl();
        // With maxRedirects at 3, hops 0 to 2 are followed, four requests at most; a redirect on
        // hop 3 is returned as an ordinary head. 304 carries no new place to go.
        if (code >= 300 && code < 400 && code != 304 && location.isValid() &&
            hop < request.maxRedirects) {
            // A relative Location counts from the URL of this hop, not from the first one.
            url = url.resolved(location);
            reply->abort();
            continue;
        }
        if (budget)
            budget->stop();
        UpstreamHead answer;
        answer.status = code;
        answer.headers = headersOf(*reply);
        answer.reply = std::move(reply);
        co_return answer;
    }
}

QCoro::Task<std::optional<std::string>>
UpstreamClient::readText(std::unique_ptr<QNetworkReply> reply)
{
    // A finished reply emits finished no more, so waiting for it would not end.
    if (!reply->isFinished()) {
        auto done = std::make_shared<Signal>();
        QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(),
                         [done] { done->complete(true); });
        // Nothing is read before the end, so bytesAvailable() is the whole size so far: 8,388,608
        // bytes still pass, one more ends the wait.
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&reply, done] {
            if (reply->bytesAvailable() > maxTextBytes)
                done->complete(false);
        });
        co_await Signal::wait(done);
    }
    // The size is tested again because the wait may have been skipped. The body of a 404 is still
    // returned, as that is no transport error.
    if (reply->bytesAvailable() > maxTextBytes || isTransportError(reply->error()))
        co_return std::nullopt;
    co_return reply->readAll().toStdString();
}

} // namespace zavro
