/*
 * Runs one HTTP request through a client made for it alone and wraps the result in a Reply for the
 * operations to question. A Reply keeps three outcomes apart: no client could be made, the
 * exchange ended in an error, or a response came. `optionalText`, `optionalBool` and
 * `Reply::object` throw WrongType on an unexpected JSON type, so they belong inside the caller's
 * try block.
 */
#include "data/services/remote/box/recorder_local_api_exchange.h"

#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"

namespace zavro::detail {

const ZavroLogger &recorderLocalApiLogger()
{
    static const ZavroLogger log("RecorderLocalApi");
    return log;
}

using Json = nlohmann::ordered_json;

std::optional<std::string> optionalText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw WrongType(key);
    return found->get<std::string>();
}

std::optional<bool> optionalBool(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_boolean())
        throw WrongType(key);
    return found->get<bool>();
}

HttpTimeouts timeouts(std::chrono::milliseconds connect,
                      std::optional<std::chrono::milliseconds> receive,
                      std::optional<std::chrono::milliseconds> send)
{
    HttpTimeouts t;
    t.connect = connect;
    t.receive = receive;
    t.send = send;
    return t;
}

int Reply::status() const
{
    return answer.status();
}

// Returns a copy, so the object may outlive the Reply.
Json Reply::object() const
{
    if (!answer.body)
        return Json::object();
    if (!answer.bodyIsJson || !answer.body->is_object())
        throw WrongType("the answer");
    return *answer.body;
}

std::optional<std::string> Reply::errorCode() const
{
    // A refused call and a 2xx answer both give none, even if the latter has an "error" member.
    return httpFailure() ? answer.errorCode() : std::nullopt;
}

std::string Reply::describe() const
{
    // Tested first because a refused call has no status to show. A plain 200 reads "(status=200)".
    if (refused)
        return "(not a box address)";
    std::string text = "(status=" + std::to_string(status());
    if (answer.error)
        text += std::string(", type=") + transportErrorKindName(answer.error->kind);
    return text + ")";
}

QCoro::Task<Reply> exchange(std::string baseUrl, std::optional<std::string> token,
                            RequestMethod method, std::string path, std::optional<Json> body,
                            HttpTimeouts limits, std::shared_ptr<TimerSource> timers, bool absolute)
{
    HttpClientOptions options;
    // For an absolute call `path` is the full URL, so `baseUrl` is ignored.
    options.baseUrl = absolute ? std::string{} : std::move(baseUrl);
    // The allowance for plain http in the local network is for boxes; an absolute URL does not get
    // it.
    options.allowsLocalNetworkHttp = !absolute;
    options.defaultHeaders = {{"accept", "application/json"}, {"content-type", "application/json"}};
    if (token)
        options.defaultHeaders.push_back({"Authorization", "Bearer " + *token});
    options.timeouts = limits;
    auto client = HttpClient::create(std::move(options), std::move(timers));
    Reply reply;
    if (!client) {
        // The answer stays empty, so `ok()` and `httpFailure()` are both false for a refused call.
        reply.refused = true;
        co_return reply;
    }
    auto sending = ZavroRestApi::send(std::move(client).value(), method, std::move(path),
                                      std::move(body), {}, std::nullopt);
    reply.answer = co_await std::move(sending);
    co_return reply;
}

} // namespace zavro::detail
