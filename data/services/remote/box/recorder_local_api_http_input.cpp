// The remote-control calls of the box's admin API: device models, actions, devices with their
// bindings, and the learn mode that tells which physical remote the user means.

#include "core/json/bounded_json.h"
#include "core/log/zavro_logger.h"
#include "data/services/remote/box/recorder_input_parsing.h"
#include "data/services/remote/box/recorder_local_api_exchange.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/zavro_rest_api.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

/// One exchange of these calls, with the body read when it is JSON; `errorCode()` is the box's
/// refusal code.
struct InputReply : RestAnswer
{
    /// No client could be made for the base URL: nothing was sent.
    bool refused = false;

    // True only for a 2xx. A failed exchange keeps its response inside `error`, so a body can be
    // present here while this is false.
    bool ok() const { return response.has_value(); }
    /// A 2xx body that is not a JSON object (an empty one counts as {}); none for that.
    std::optional<Json> object() const
    {
        // No body means the box sent an empty one, such as a 204. It is passed on as {} so that
        // the parser, not this method, decides whether the missing fields matter.
        if (!body)
            return Json::object();
        // Valid JSON of another shape is turned away too: a body of `[]` gives none, not {}.
        if (!bodyIsJson || !body->is_object())
            return std::nullopt;
        return body;
    }
    std::string describe() const
    {
        // A refused exchange has neither response nor error, so there is no status to print.
        if (refused)
            return "(not a box address)";
        std::string text = "(status=" + std::to_string(status());
        // A failed exchange with status 403 reads "(status=403, type=...)"; without an error the
        // type part is left out.
        if (error)
            text += std::string(", type=") + transportErrorKindName(error->kind);
        return text + ")";
    }
};

/// Connect and receive bounded to 10 s each; a body is never large enough to need a send limit.
QCoro::Task<InputReply> inputExchange(std::string baseUrl, std::string token, HttpMethod method,
                                      std::string path, std::optional<Json> body,
                                      std::shared_ptr<TimerSource> timers)
{
    HttpClientOptions options;
    options.baseUrl = std::move(baseUrl);
    options.allowsLocalNetworkHttp = true;
    options.defaultHeaders = {{"accept", "application/json"},
                              {"content-type", "application/json"},
                              {"Authorization", "Bearer " + token}};
    options.timeouts.connect = 10s;
    options.timeouts.receive = 10s;
    options.timeouts.send = std::nullopt;
    auto client = HttpClient::create(std::move(options), std::move(timers));
    InputReply reply;
    // Both `response` and `error` stay empty on this path. Callers therefore see `ok()` as false
    // and must not assume that a failed reply has an error.
    if (!client) {
        reply.refused = true;
        co_return reply;
    }
    HttpRequest request;
    request.method = method;
    // The path is relative to the base URL given to the client and may already hold a query
    // string.
    request.url = std::move(path);
    // Also a DELETE carries its body: the client sends every method as a custom request.
    if (body)
        request.body = QByteArray::fromStdString(BoundedJson::dump(*body));
    // The client is held in the coroutine's frame, so it outlives the suspended send below and is
    // destroyed once this exchange ends.
    auto http = std::move(client).value();
    auto sending = http->send(std::move(request));
    HttpOutcome outcome = co_await std::move(sending);
    // Points at the body inside `reply`, never inside `outcome`, whose contents are moved away
    // below. It stays valid because `reply` is not moved until the body has been read.
    const QByteArray *raw = nullptr;
    if (auto *response = std::get_if<HttpResponse>(&outcome)) {
        reply.response = std::move(*response);
        raw = &reply.response->body;
    } else {
        // An error that came with an HTTP answer still has a body, and it is read like any other
        // because the box's refusal code is in it. Without an answer `raw` stays null and
        // `reply.body` stays empty.
        reply.error = std::move(std::get<HttpError>(outcome));
        if (reply.error->response)
            raw = &reply.error->response->body;
    }
    // An empty body is not given to the parser, which would reject it; leaving `body` unset is
    // what lets `object()` answer {}.
    if (raw && !raw->isEmpty()) {
        auto parsed = BoundedJson::parse(
            std::string_view{raw->constData(), static_cast<std::size_t>(raw->size())});
        if (parsed) {
            reply.body = std::move(parsed).value();
            reply.bodyIsJson = true;
        } else {
            // The placeholder keeps `body` set while `bodyIsJson` stays false. Were it left unset,
            // an unreadable 2xx answer would pass in `object()` for an empty one and count as {}.
            reply.body = Json(std::string("(not JSON)"));
        }
    }
    co_return reply;
}

/// The common reading of a write: 2xx is accepted; an HTTP failure carries the box's code.
RecorderInputWriteResult writeResult(const InputReply &reply, const char *operation)
{
    // The status alone decides; the body of a 2xx is not looked at. A call whose answer must
    // confirm something has to check that before coming here.
    if (reply.ok())
        return {std::nullopt, true};
    if (reply.error) {
        // The code may be none, and then the log falls back to the status and error kind. It is
        // logged first because the return moves it out.
        auto code = reply.errorCode();
        detail::recorderLocalApiLogger().warning(std::string(operation) +
                                                 " rejected: " + (code ? *code : reply.describe()));
        return {std::move(code), false};
    }
    // Reached only when no client could be made, as that is the one case with neither response nor
    // error. There is no code from the box to hand on.
    detail::recorderLocalApiLogger().warning(std::string(operation) + " failed",
                                             ErrorInfo("Refused", reply.describe()));
    return {std::nullopt, false};
}

// The common reading of a fetch. `T` must be named by the caller, since it appears only in the
// return type, while `Parse` is deduced; it takes the JSON object and gives none if it can't read
// it.
template <typename T, typename Parse>
std::optional<T> readAnswer(const InputReply &reply, const char *operation, Parse &&parse)
{
    // Covers both a failed exchange and a refused base URL; the description in the log tells them
    // apart, the caller gets none for either.
    if (!reply.ok()) {
        detail::recorderLocalApiLogger().warning(std::string(operation) + " failed",
                                                 ErrorInfo("HttpError", reply.describe()));
        return std::nullopt;
    }
    const auto object = reply.object();
    // A 200 with an empty body still reaches `parse`, as {}. A 200 with `[]` does not, and ends in
    // the same warning as an object the parser turns down.
    std::optional<T> value = object ? parse(*object) : std::nullopt;
    if (!value)
        detail::recorderLocalApiLogger().warning(std::string(operation) + " failed",
                                                 ErrorInfo("FormatException", "unreadable answer"));
    return value;
}

} // namespace

// None stands for every kind of failure: refused address, failed exchange or unreadable answer.
// Only the log tells which.
QCoro::Task<std::optional<std::vector<RecorderInputProfile>>>
RecorderLocalApiHttp::fetchInputProfiles(std::string token, std::string baseUrl)
{
    // The timers are copied into the exchange before the await. After it the coroutine uses only
    // its own locals and no member, as do the other calls below.
    auto sending = inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Get,
                                 "/api/admin/input/profiles", std::nullopt, m_options.timers);
    const InputReply reply = co_await std::move(sending);
    auto profiles = readAnswer<std::vector<RecorderInputProfile>>(reply, "fetchInputProfiles",
                                                                  parseRecorderInputProfiles);
    co_return profiles;
}

// Same path as `fetchInputProfiles`, with its own endpoint and parser; the operation name serves
// only the log.
QCoro::Task<std::optional<std::vector<RecorderInputAction>>>
RecorderLocalApiHttp::fetchInputActions(std::string token, std::string baseUrl)
{
    auto sending = inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Get,
                                 "/api/admin/input/actions", std::nullopt, m_options.timers);
    const InputReply reply = co_await std::move(sending);
    auto actions = readAnswer<std::vector<RecorderInputAction>>(reply, "fetchInputActions",
                                                                parseRecorderInputActions);
    co_return actions;
}

// The parser builds the whole snapshot from a single answer, so there is no second request to keep
// in step with it.
QCoro::Task<std::optional<RecorderInputDevicesSnapshot>>
RecorderLocalApiHttp::fetchInputDevices(std::string token, std::string baseUrl)
{
    auto sending = inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Get,
                                 "/api/admin/input/devices", std::nullopt, m_options.timers);
    const InputReply reply = co_await std::move(sending);
    auto snapshot = readAnswer<RecorderInputDevicesSnapshot>(reply, "fetchInputDevices",
                                                             parseRecorderInputDevices);
    co_return snapshot;
}

QCoro::Task<RecorderInputWriteResult>
RecorderLocalApiHttp::setInputDeviceName(std::string token, std::string baseUrl,
                                         std::string deviceKey, std::optional<std::string> name)
{
    // The "name" key is sent even without a name: "Den" gives "name":"Den", none gives
    // "name":null. An absent name thus reaches the box as an explicit null, not as a missing key.
    Json body{{"device_key", deviceKey}, {"name", nullptr}};
    if (name)
        body["name"] = *name;
    auto sending =
        inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Put,
                      "/api/admin/input/devices/name", std::move(body), m_options.timers);
    const InputReply reply = co_await std::move(sending);
    co_return writeResult(reply, "setInputDeviceName");
}

// Stricter than the other writes: a 2xx is accepted only if its body says "synced": true, and only
// a non-2xx goes through `writeResult`.
QCoro::Task<RecorderInputWriteResult>
RecorderLocalApiHttp::setInputDeviceProfile(std::string token, std::string baseUrl,
                                            std::string deviceKey, std::string profileId)
{
    Json body{{"device_key", deviceKey}, {"profile_id", profileId}};
    auto sending =
        inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Put,
                      "/api/admin/input/devices/profile", std::move(body), m_options.timers);
    const InputReply reply = co_await std::move(sending);
    if (reply.ok()) {
        // The box confirms that the remote took the model; an answer without it did not.
        const auto object = reply.object();
        // Stays false for an unreadable body, and also for an empty one, which arrives as {}
        // without the flag.
        bool synced = false;
        if (object) {
            const auto flag = object->find("synced");
            // The type is checked before the read because `get<bool>()` throws on any other type.
            // A value of 1 or "true" therefore counts as not confirmed.
            synced = flag != object->end() && flag->is_boolean() && flag->get<bool>();
        }
        if (synced)
            co_return RecorderInputWriteResult{std::nullopt, true};
        detail::recorderLocalApiLogger().warning(
            "setInputDeviceProfile rejected: profile_sync_failed");
        // This code is made here, not sent by the box, and fills the field that otherwise carries
        // the box's refusal code.
        co_return RecorderInputWriteResult{"profile_sync_failed", false};
    }
    co_return writeResult(reply, "setInputDeviceProfile");
}

// Both keys are plain strings, so the compiler won't notice if a caller swaps them: the device
// comes first, the source second.
QCoro::Task<RecorderInputWriteResult>
RecorderLocalApiHttp::adoptInputDevice(std::string token, std::string baseUrl,
                                       std::string deviceKey, std::string sourceDeviceKey)
{
    Json body{{"device_key", deviceKey}, {"source_device_key", sourceDeviceKey}};
    auto sending =
        inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Post,
                      "/api/admin/input/devices/adopt", std::move(body), m_options.timers);
    const InputReply reply = co_await std::move(sending);
    co_return writeResult(reply, "adoptInputDevice");
}

QCoro::Task<RecorderInputWriteResult> RecorderLocalApiHttp::forgetInputDevice(std::string token,
                                                                              std::string baseUrl,
                                                                              std::string deviceKey)
{
    // The double braces matter: one pair inside the outer list makes the object {"device_key":
    // ...}, while single braces would make an array of two strings. The key travels in the body,
    // so it needs no URL escaping.
    Json body{{"device_key", deviceKey}};
    auto sending = inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Delete,
                                 "/api/admin/input/devices", std::move(body), m_options.timers);
    const InputReply reply = co_await std::move(sending);
    co_return writeResult(reply, "forgetInputDevice");
}

QCoro::Task<RecorderInputWriteResult>
RecorderLocalApiHttp::putInputBinding(std::string token, std::string baseUrl, std::string buttonKey,
                                      std::string gesture, std::string scope, std::string actionId,
                                      Json params)
{
    // The box is always sent an object under "params". Null becomes {}, and so does an array or a
    // plain value, whose content is dropped.
    if (!params.is_object())
        params = Json::object();
    Json body{{"button_key", buttonKey},
              {"gesture", gesture},
              {"scope", scope},
              {"action_id", actionId},
              {"params", params}};
    auto sending = inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Put,
                                 "/api/admin/input/bindings", std::move(body), m_options.timers);
    const InputReply reply = co_await std::move(sending);
    co_return writeResult(reply, "putInputBinding");
}

// Button, gesture and scope together name the binding; the action is not needed. Unlike
// `putInputBinding`, the result is a bare bool, so a refusal code does not reach the caller.
QCoro::Task<bool> RecorderLocalApiHttp::deleteInputBinding(std::string token, std::string baseUrl,
                                                           std::string buttonKey,
                                                           std::string gesture, std::string scope)
{
    Json body{{"button_key", buttonKey}, {"gesture", gesture}, {"scope", scope}};
    auto sending = inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Delete,
                                 "/api/admin/input/bindings", std::move(body), m_options.timers);
    const InputReply reply = co_await std::move(sending);
    if (!reply.ok()) {
        detail::recorderLocalApiLogger().warning("deleteInputBinding failed",
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> RecorderLocalApiHttp::setInputLearnMode(std::string token, std::string baseUrl,
                                                          bool enabled, int ttlS)
{
    Json body{{"enabled", enabled}};
    // The time to live goes along only when learning is switched on: true with 120 sends
    // {"enabled":true,"ttl_s":120}, false sends {"enabled":false} whatever `ttlS` holds.
    if (enabled)
        body["ttl_s"] = ttlS;
    auto sending = inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Post,
                                 "/api/admin/input/learn", std::move(body), m_options.timers);
    const InputReply reply = co_await std::move(sending);
    if (!reply.ok()) {
        detail::recorderLocalApiLogger().warning("setInputLearnMode failed",
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return false;
    }
    co_return true;
}

// Nothing is remembered between calls: the caller keeps the cursor and passes it in each time.
QCoro::Task<std::optional<RecorderInputLearnEvents>>
RecorderLocalApiHttp::fetchInputLearnEvents(std::string token, std::string baseUrl,
                                            std::int64_t cursor)
{
    // A cursor of 42 ends the path in "?since=42". A decimal integer needs no escaping, which a
    // text value in this place would.
    auto sending = inputExchange(std::move(baseUrl), std::move(token), HttpMethod::Get,
                                 "/api/admin/input/learn/events?since=" + std::to_string(cursor),
                                 std::nullopt, m_options.timers);
    const InputReply reply = co_await std::move(sending);
    auto events = readAnswer<RecorderInputLearnEvents>(reply, "fetchInputLearnEvents",
                                                       parseRecorderInputLearnEvents);
    co_return events;
}

} // namespace zavro
