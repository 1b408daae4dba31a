#include "data/services/remote/recorder/recorder_storage_api.h"

#include "core/format/trim.h"
#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/url_path_segment.h"
#include "data/services/remote/zavro_rest_api.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

const ZavroLogger &recorderStorageApiLogger()
{
    static const ZavroLogger log("RecorderStorageApi");
    return log;
}

/// A JSON number without its fraction (towards zero); absent and null are 0.
std::int64_t truncatedNumber(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return 0;
    if (found->is_number_integer())
        return found->get<std::int64_t>();
    if (found->is_number_float()) {
        const double value = found->get<double>();
        // A count of hours beyond this is no count: refused rather than overflowed.
        if (!std::isfinite(value) || std::fabs(value) > 1e15)
            throw std::runtime_error(std::string(key) + " is out of range");
        return static_cast<std::int64_t>(std::trunc(value));
    }
    throw std::runtime_error(std::string(key) + " is not a number");
}

std::optional<std::string> textOrNull(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw std::runtime_error(std::string(key) + " is not a text");
    return found->get<std::string>();
}

} // namespace

RecorderStorageSummary RecorderStorageSummary::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::runtime_error("the storage summary is not an object");
    (void)textOrNull(json, "recorder_id");
    (void)textOrNull(json, "recorder_name");
    RecorderStorageSummary summary;
    summary.allocatedHours = truncatedNumber(json, "allocated_hours");
    const auto used = json.find("used_hours");
    if (used != json.end() && !used->is_null()) {
        if (!used->is_number())
            throw std::runtime_error("used_hours is not a number");
        summary.usedHours = used->get<double>();
    }
    summary.gracePeriodEndsAt = textOrNull(json, "grace_period_ends_at");
    const auto sources = json.find("sources");
    if (sources != json.end() && !sources->is_null()) {
        if (!sources->is_array())
            throw std::runtime_error("sources is not a list");
        for (const auto &source : *sources) {
            if (!source.is_object())
                throw std::runtime_error("a source is not an object");
            summary.sources.push_back(
                {textOrNull(source, "user_name").value_or(""), truncatedNumber(source, "hours")});
        }
    }
    return summary;
}

RecorderPairingFailureReason storagePairFailureReason(int status,
                                                      const std::optional<std::string> &error)
{
    using R = RecorderPairingFailureReason;
    if (status == 404 || error == "code_not_found")
        return R::codeNotFound;
    if (status == 410 || error == "code_expired")
        return R::codeExpired;
    if (status == 409 || error == "code_already_used")
        return R::codeAlreadyUsed;
    if (status == 422)
        return R::unexpected;
    if (status == 429 || error == "rate_limited")
        return R::rateLimited;
    return R::network;
}

RecorderStorageApi::RecorderStorageApi(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{}

QCoro::Task<std::optional<RecorderStorageSummary>>
RecorderStorageApi::fetchSummary(std::string recorderId)
{
    auto segment = encodePathSegment(recorderId, "recorder id");
    if (!segment)
        throw std::runtime_error("the recorder id is not a plain name");
    auto sending = ZavroRestApi::send(m_client, RequestMethod::GET,
                                      "/api/v1/recorders/" + segment.value() + "/storage-summary",
                                      std::nullopt, {}, std::nullopt);
    const RestAnswer answer = co_await std::move(sending);
    if (answer.error) {
        const int status = answer.status();
        if (status == 404)
            co_return std::nullopt;
        throw std::runtime_error(
            "the storage summary could not be read (status=" + std::to_string(status) +
            ", type=" + transportErrorKindName(answer.error->kind) + ")");
    }
    if (!answer.body)
        co_return std::nullopt;
    if (!answer.bodyIsJson)
        throw std::runtime_error("the storage summary is not JSON");
    co_return RecorderStorageSummary::fromJson(*answer.body);
}

QCoro::Task<RecorderPairingOutcome>
RecorderStorageApi::pair(std::string code, std::string recorderId,
                         std::optional<std::string> recorderName)
{
    Json body{{"code", code}, {"recorder_id", recorderId}};
    const auto name = trimmed(recorderName.value_or(""));
    if (!name.empty())
        body["recorder_name"] = name;
    auto sending = ZavroRestApi::send(m_client, RequestMethod::POST, "/api/v1/recorders/pair",
                                      std::move(body), {}, std::nullopt);
    const RestAnswer answer = co_await std::move(sending);
    if (answer.error) {
        const int status = answer.status();
        std::optional<std::string> error;
        if (answer.bodyIsJson && answer.body && answer.body->is_object())
            error = textOrNull(*answer.body, "error");
        const auto reason = storagePairFailureReason(status, error);
        // The status and the code the cloud names; the body itself can echo what was sent.
        if (reason == RecorderPairingFailureReason::unexpected)
            recorderStorageApiLogger().error("Pair API returned " + std::to_string(status) +
                                             " with error: " + error.value_or("null") +
                                             " (recorderId=" + recorderId + ")");
        co_return RecorderPairingFailed{reason};
    }
    if (answer.body) {
        if (!answer.bodyIsJson || !answer.body->is_object())
            throw std::runtime_error("the pairing answer is not an object");
        const auto &result = *answer.body;
        (void)textOrNull(result, "recorder_id");
        (void)textOrNull(result, "recorder_name");
        (void)truncatedNumber(result, "allocated_hours");
        (void)textOrNull(result, "warning");
    }
    co_return RecorderPairingSucceeded{};
}

} // namespace zavro
