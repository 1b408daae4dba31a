/*
 * Carries one JSON request at a time from the box sync client to the HTTP client and turns
 * whatever comes back into a reply. The cancel token of a running request sits in a shared set, so
 * that starting a new generation can cancel it. Callers note the generation before they wait and
 * compare it afterwards to recognise a stale reply. An HTTP error status counts as an answer here;
 * the reply's failure stands for no answer or an unusable successful one.
 */
#include "data/repositories/sync/recorder_sync_wire.h"

#include "core/json/bounded_json.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/sync/recorder_http_sync_client.h"
#include "data/services/remote/http_client.h"

#include <QByteArray>

#include <utility>

namespace zavro {

using nlohmann::ordered_json;

// Keys are tried in the order given, and a key with an empty or non-text value is passed over:
// {"code": "", "error": "expired"} asked for code, then error, gives "expired". A null body is no
// object and gives nothing.
std::optional<std::string> firstString(const ordered_json &object,
                                       std::initializer_list<const char *> keys)
{
    if (!object.is_object())
        return std::nullopt;
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    }
    return std::nullopt;
}

std::optional<std::string> RecorderSyncReply::rejectionReason() const
{
    if (const auto header = headerValue(headers, "x-jwt-failure-reason");
        header && !header->empty())
        return header;
    return firstString(body, {"code", "error"});
}

// Meant for replies that did not succeed: with no stored failure, even a status of 200 would
// become a server failure.
Failure RecorderSyncReply::toFailure() const
{
    if (failure)
        return *failure;
    if (status == 401)
        return Failure::unauthorized("the recorder refused the token (HTTP 401)");
    return Failure::server(status, "recorder sync answered HTTP " + std::to_string(status));
}

RecorderSyncWire::RecorderSyncWire(const RecorderHttpSyncOptions &options,
                                   std::shared_ptr<HttpClient> http, const bool &disposed)
    : m_options(options), m_http(std::move(http)), m_disposed(disposed)
{}

RecorderSyncWire::~RecorderSyncWire() = default;

void RecorderSyncWire::replaceGeneration()
{
    // Counted up before the cancels, so that code woken by a cancel already finds its generation
    // stale. The set is emptied first, so a request that erases its own token meanwhile does not
    // disturb this loop.
    ++m_generation;
    for (const auto &token : std::exchange(m_requestTokens, {}))
        if (!token->isCancelled())
            token->cancel();
}

QCoro::Task<RecorderSyncReply> RecorderSyncWire::post(std::string path, int wire, ordered_json body)
{
    HttpHeaders headers{{"Content-Type", "application/json"},
                        {"Accept", "application/json"},
                        {"X-Crdt-Wire-Version", std::to_string(wire)}};
    if (m_options.bearerToken) {
        const auto token = m_options.bearerToken();
        if (token && !token->empty())
            headers.emplace_back("Authorization", "Bearer " + *token);
    }
    auto token = std::make_shared<HttpCancelToken>();
    // Registered before the send, so a generation change during the wait reaches this request; the
    // erase afterwards does nothing if the set was emptied by then.
    m_requestTokens.insert(token);
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(path);
    request.headers = std::move(headers);
    request.body = QByteArray::fromStdString(BoundedJson::dump(body));
    request.cancelToken = token;
    auto sending = m_http->send(std::move(request));
    const auto outcome = co_await std::move(sending);
    m_requestTokens.erase(token);

    RecorderSyncReply reply;
    const HttpResponse *response = std::get_if<HttpResponse>(&outcome);
    if (const auto *failed = std::get_if<HttpError>(&outcome)) {
        // A bad response that carries an answer goes on below like a normal one, so the caller
        // sees its status, headers and body.
        if (failed->kind != TransportErrorKind::badResponse || !failed->response) {
            reply.failure = failed->kind == TransportErrorKind::cancel
                                ? Failure::cancelled("recorder sync request cancelled")
                                : Failure::network(ZavroLogger::redact(failed->toString()));
            co_return reply;
        }
        response = &*failed->response;
    }
    reply.status = response->status;
    reply.headers = response->headers;
    // An unreadable body spoils only a 2xx reply. A 502 with an HTML page keeps its status and a
    // null body, and still counts as an answer.
    if (!response->body.trimmed().isEmpty()) {
        auto parsed = BoundedJson::parse(response->body.toStdString());
        if (parsed)
            reply.body = std::move(parsed).value();
        else if (reply.status >= 200 && reply.status < 300)
            reply.failure = parsed.failure();
    }
    co_return reply;
}

bool RecorderSyncWire::isUnsupportedCurrentWire(const RecorderSyncReply &reply) const
{
    // On wire 4 the same answer gives false, as there is no lower version to drop to.
    return m_wireVersion > 4 && reply.hasAnswer() && reply.status == 400 &&
           firstString(reply.body, {"code"}) == std::optional<std::string>("CRDT_WIRE_UNSUPPORTED");
}

} // namespace zavro
