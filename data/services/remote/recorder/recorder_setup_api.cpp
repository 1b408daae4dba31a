#include "data/services/remote/recorder/recorder_setup_api.h"

#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/url_path_segment.h"
#include "data/services/remote/zavro_rest_api.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

const char *reasonName(RecorderDirectPairFailureReason reason)
{
    switch (reason) {
    case RecorderDirectPairFailureReason::forbidden: return "forbidden";
    case RecorderDirectPairFailureReason::recorderUnknown: return "recorderUnknown";
    case RecorderDirectPairFailureReason::validation: return "validation";
    case RecorderDirectPairFailureReason::rateLimited: return "rateLimited";
    case RecorderDirectPairFailureReason::network: return "network";
    }
    return "network";
}

std::string organisationText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        throw std::runtime_error(std::string("direct-pair organisation: ") + key +
                                 " missing or not a text");
    return found->get<std::string>();
}

} // namespace

RecorderSetupApi::RecorderSetupApi(std::string baseUrl, std::shared_ptr<TimerSource> timers)
    : m_baseUrl(std::move(baseUrl)), m_timers(std::move(timers))
{}

QCoro::Task<Result<void>> RecorderSetupApi::linkOrg(std::string accessToken, std::string linkCode,
                                                    std::string recorderId)
{
    static const ZavroLogger log("RecorderSetupApi");
    try {
        auto segment = encodePathSegment(recorderId, "recorder id");
        if (!segment) {
            log.warning("linkOrg refused", ErrorInfo(segment.failure()));
            co_return segment.failure();
        }
        HttpClientOptions options;
        options.baseUrl = m_baseUrl;
        options.defaultHeaders = {{"accept", "application/json"},
                                  {"content-type", "application/json"},
                                  {"Authorization", "Bearer " + accessToken}};
        options.timeouts.connect = 10s;
        options.timeouts.receive = 10s;
        options.timeouts.send = 10s;
        auto client = HttpClient::create(std::move(options), m_timers);
        if (!client)
            co_return client.failure();
        auto sending = ZavroRestApi::send(std::move(client).value(), RequestMethod::POST,
                                          "/api/recorders/" + segment.value() + "/link-org",
                                          Json{{"link_code", linkCode}}, {}, std::nullopt);
        const RestAnswer answer = co_await std::move(sending);
        if (!answer.error)
            co_return Result<void>{};
        const int status = answer.status();
        const ErrorInfo info("HttpError",
                             std::string("status=") + std::to_string(status) +
                                 ", type=" + transportErrorKindName(answer.error->kind));
        if (status == 422) {
            log.warning("linkOrg(" + recorderId + ") invalid link code (422)", info);
            co_return Failure::unknown("Ungültiger oder abgelaufener Verknüpfungscode.");
        }
        log.warning("linkOrg(" + recorderId + ") network error", info);
        co_return Failure::network(std::string("link request failed (status=") +
                                   std::to_string(status) + ")");
    } catch (const std::exception &e) {
        log.error("linkOrg(" + recorderId + ") failed", ErrorInfo(e));
        co_return Failure::unknown(e.what());
    }
}

RecorderDirectPairFailureReason directPairFailureReason(int status,
                                                        const std::optional<std::string> &error)
{
    if (status == 403 && error == "forbidden")
        return RecorderDirectPairFailureReason::forbidden;
    if (status == 404)
        return RecorderDirectPairFailureReason::recorderUnknown;
    if (status == 422)
        return RecorderDirectPairFailureReason::validation;
    if (status == 429)
        return RecorderDirectPairFailureReason::rateLimited;
    return RecorderDirectPairFailureReason::network;
}

RecorderDirectPairApi::RecorderDirectPairApi(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{}

QCoro::Task<RecorderDirectPairResult>
RecorderDirectPairApi::requestPairing(std::string nodeId, std::vector<std::string> orgIds)
{
    return post("/api/v1/recorders/direct-pair", std::move(nodeId), std::move(orgIds), true);
}

QCoro::Task<RecorderDirectPairResult>
RecorderDirectPairApi::confirm(std::string nodeId, std::vector<std::string> orgIds)
{
    return post("/api/v1/recorders/direct-pair/confirm", std::move(nodeId), std::move(orgIds),
                false);
}

QCoro::Task<RecorderDirectPairResult> RecorderDirectPairApi::post(std::string path,
                                                                  std::string nodeId,
                                                                  std::vector<std::string> orgIds,
                                                                  bool readOrgs)
{
    static const ZavroLogger log("RecorderDirectPairApi");
    if (nodeId.empty()) {
        log.warning("direct-pair " + path + " refused: no node id");
        co_return RecorderDirectPairFailed{RecorderDirectPairFailureReason::validation, {}};
    }
    Json body{{"node_id", nodeId}, {"org_ids", orgIds}};
    auto sending =
        ZavroRestApi::send(m_client, RequestMethod::POST, path, std::move(body), {}, std::nullopt);
    const RestAnswer answer = co_await std::move(sending);
    if (answer.error) {
        const int status = answer.status();
        const auto error = answer.errorCode();
        const auto reason = directPairFailureReason(status, error);
        std::vector<std::string> failed;
        if (answer.bodyIsJson && answer.body && answer.body->is_object()) {
            const auto list = answer.body->find("failed_orgs");
            if (list != answer.body->end() && list->is_array())
                for (const auto &id : *list)
                    if (id.is_string())
                        failed.push_back(id.get<std::string>());
        }
        log.warning("direct-pair " + path + " failed (status=" + std::to_string(status) +
                        ", error=" + error.value_or("null") + ", reason=" + reasonName(reason) +
                        ")",
                    ErrorInfo("HttpError", transportErrorKindName(answer.error->kind)));
        co_return RecorderDirectPairFailed{reason, std::move(failed)};
    }
    RecorderDirectPairOk ok;
    if (!readOrgs || !answer.body)
        co_return ok;
    if (!answer.bodyIsJson || !answer.body->is_object())
        throw std::runtime_error("the direct-pair answer is not an object");
    const auto orgs = answer.body->find("orgs");
    if (orgs == answer.body->end() || !orgs->is_array())
        co_return ok;
    for (const auto &element : *orgs) {
        if (!element.is_object())
            continue;
        const auto expires = element.find("expiresAt");
        if (expires == element.end() || !expires->is_number_integer())
            throw std::runtime_error(
                "direct-pair organisation: expiresAt missing or not an integer");
        ok.orgs.push_back(RecorderDirectPairOrgData{
            organisationText(element, "orgId"), organisationText(element, "orgName"),
            organisationText(element, "dizuvorareUrl"), organisationText(element, "publicKey"),
            organisationText(element, "signedAuthorization")});
    }
    co_return ok;
}

} // namespace zavro
