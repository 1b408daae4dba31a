/*
 * Sends two administration calls about one recording to its box: exclude it or delete it. Both
 * first encode the uuid as a path segment and build an HttpClient for that box; if either step
 * fails, the call ends with a logged warning and no request. The request then goes through
 * ZavroRestApi, and its answer is reduced to a bool or a RecordingDeleteOutcome, so callers see no
 * transport error. The timer source is the one thing the calls share.
 */
#include "data/services/remote/box/recorder_local_api.h"

#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/url_path_segment.h"
#include "data/services/remote/zavro_rest_api.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

// Bounds the connect and the receive phase separately, so a call may last longer than 15 seconds
// in total.
constexpr auto callTimeout = std::chrono::seconds{15};

const ZavroLogger &logger()
{
    // Built on first use, which keeps it independent of the order in which static objects of other
    // source files are set up.
    static const ZavroLogger log("RecorderLocalApi");
    return log;
}

/// A client for this one box: the bearer goes only to its base URL's origin.
Result<std::shared_ptr<HttpClient>> boxClient(const std::string &baseUrl,
                                              const std::string &adminToken,
                                              const std::shared_ptr<TimerSource> &timers)
{
    HttpClientOptions options;
    // "/api" belongs to the base URL, so the paths below start at "/admin": uuid "ab" ends up as
    // "/api/admin/recordings/ab/exclude".
    options.baseUrl = baseUrl + "/api";
    options.allowsLocalNetworkHttp = true;
    options.defaultHeaders = {{"accept", "application/json"},
                              {"content-type", "application/json"},
                              {"Authorization", "Bearer " + adminToken}};
    options.timeouts.connect = callTimeout;
    options.timeouts.receive = callTimeout;
    return HttpClient::create(std::move(options), timers);
}

} // namespace

RecorderLocalApi::RecorderLocalApi(std::shared_ptr<TimerSource> timers)
    : m_timers(std::move(timers))
{}

QCoro::Task<bool> RecorderLocalApi::excludeRecording(std::string adminToken, std::string boxBaseUrl,
                                                     std::string uuid)
{
    auto segment = encodePathSegment(uuid, "recording id");
    auto client = boxClient(boxBaseUrl, adminToken, m_timers);
    if (!segment || !client) {
        // The client's failure may be read only when the segment is good; when both failed, the
        // segment's is the one logged.
        logger().warning("Could not exclude recording: " +
                         (segment ? client.failure() : segment.failure()).toString());
        co_return false;
    }
    // Moves the client out of its result, so `client` must not be used after this statement.
    auto sending =
        ZavroRestApi::requestWithoutResponse(std::move(client).value(), RequestMethod::POST,
                                             "/admin/recordings/" + segment.value() + "/exclude");
    const auto sent = co_await std::move(sending);
    if (!sent) {
        logger().warning("Could not exclude recording " + uuid + ": " + sent.failure().toString());
        co_return false;
    }
    co_return true;
}

QCoro::Task<RecordingDeleteOutcome> RecorderLocalApi::deleteRecording(std::string adminToken,
                                                                      std::string boxBaseUrl,
                                                                      std::string uuid,
                                                                      RecordingDeleteScope scope)
{
    auto segment = encodePathSegment(uuid, "recording id");
    auto client = boxClient(boxBaseUrl, adminToken, m_timers);
    if (!segment || !client) {
        logger().warning("Could not delete recording: " +
                         (segment ? client.failure() : segment.failure()).toString());
        co_return RecordingDeleteFailed{};
    }
    // Any scope other than Local is sent as "everywhere".
    std::optional<nlohmann::ordered_json> body = nlohmann::ordered_json{
        {"scope", scope == RecordingDeleteScope::Local ? "local" : "everywhere"}};
    auto sending = ZavroRestApi::send(std::move(client).value(), RequestMethod::DELETE,
                                      "/admin/recordings/" + segment.value(), std::move(body), {},
                                      std::nullopt);
    const auto answer = co_await std::move(sending);
    // A response alone means the recording is deleted. A missing or odd body does not change that;
    // it only leaves `kept` false.
    if (answer.response) {
        bool kept = false;
        if (answer.body && answer.body->is_object()) {
            const auto flag = answer.body->find("cloud_copy_kept");
            kept = flag != answer.body->end() && flag->is_boolean() && flag->get<bool>();
        }
        co_return RecordingDeleted{kept};
    }
    // 0 means that no HTTP status came back, as after a transport failure, so it cannot match the
    // 409 below.
    const auto status = answer.error && answer.error->response ? answer.error->response->status : 0;
    // A 409 is a refusal whatever its body holds; without a text under "error" the code stays
    // empty.
    if (status == 409) {
        std::string code;
        if (answer.body && answer.body->is_object()) {
            const auto error = answer.body->find("error");
            if (error != answer.body->end() && error->is_string())
                code = error->get<std::string>();
        }
        logger().info("The box refused to delete recording " + uuid + ": " + code);
        co_return RecordingDeleteRefused{code};
    }
    logger().warning("Could not delete recording " + uuid + " (status " + std::to_string(status) +
                     ")");
    co_return RecordingDeleteFailed{};
}

} // namespace zavro
