#include "data/services/remote/recorder/recorder_org_pairing_api.h"

#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/url_path_segment.h"
#include "data/services/remote/zavro_rest_api.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

const ZavroLogger &recorderOrgPairingApiLogger()
{
    static const ZavroLogger log("RecorderOrgPairingApi");
    return log;
}

std::string statusText(const RestAnswer &answer)
{
    const int status = answer.status();
    return status ? std::to_string(status) : "null";
}

std::string pairingText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        throw std::runtime_error(std::string(key) + " missing or not a text");
    return found->get<std::string>();
}

} // namespace

std::string recorderOrgPairingFailureReasonText(RecorderOrgPairingFailureReason reason)
{
    switch (reason) {
    case RecorderOrgPairingFailureReason::codeNotFound:
        return "RecorderOrgPairingFailureReason.codeNotFound";
    case RecorderOrgPairingFailureReason::codeExpired:
        return "RecorderOrgPairingFailureReason.codeExpired";
    case RecorderOrgPairingFailureReason::codeAlreadyUsed:
        return "RecorderOrgPairingFailureReason.codeAlreadyUsed";
    case RecorderOrgPairingFailureReason::rateLimited:
        return "RecorderOrgPairingFailureReason.rateLimited";
    case RecorderOrgPairingFailureReason::recorderRejected:
        return "RecorderOrgPairingFailureReason.recorderRejected";
    case RecorderOrgPairingFailureReason::network: return "RecorderOrgPairingFailureReason.network";
    case RecorderOrgPairingFailureReason::unexpected:
        return "RecorderOrgPairingFailureReason.unexpected";
    }
    return "RecorderOrgPairingFailureReason.unexpected";
}

RecorderOrgPairingFailureReason redeemFailureReason(int status,
                                                    const std::optional<std::string> &error)
{
    using R = RecorderOrgPairingFailureReason;
    if (status == 404 || error == "code_not_found")
        return R::codeNotFound;
    if (status == 410)
        return error == "code_revoked" ? R::codeNotFound : R::codeExpired;
    if (status == 409)
        return R::codeAlreadyUsed;
    if (status == 429)
        return R::rateLimited;
    return R::network;
}

RecorderOrgPairingApi::RecorderOrgPairingApi(std::shared_ptr<HttpClient> cloud,
                                             std::shared_ptr<HttpClient> box)
    : m_cloud(std::move(cloud)), m_box(std::move(box))
{}

std::string RecorderOrgPairingApi::dizuvorareUrl() const
{
    std::string url = m_cloud ? m_cloud->baseUrl() : std::string{};
    if (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

QCoro::Task<RecorderOrgPairingOutcome> RecorderOrgPairingApi::redeem(std::string code)
{
    auto sending =
        ZavroRestApi::send(m_cloud, RequestMethod::POST, "/api/v1/recorders/authorize-org",
                           Json{{"code", code}}, {}, std::nullopt);
    const RestAnswer answer = co_await std::move(sending);
    if (answer.error) {
        const auto error = answer.errorCode();
        const auto reason = redeemFailureReason(answer.status(), error);
        recorderOrgPairingApiLogger().warning(
            "Dizuvorare redeem failed (status=" + statusText(answer) +
                ", code=" + error.value_or("null") +
                ", reason=" + recorderOrgPairingFailureReasonText(reason) + ")",
            ErrorInfo("HttpError", transportErrorKindName(answer.error->kind)));
        co_return RecorderOrgPairingFailed{reason};
    }
    if (!answer.bodyIsJson || !answer.body || !answer.body->is_object())
        throw std::runtime_error("the redeem answer is not an object");
    const auto orgId = pairingText(*answer.body, "org_id");
    const auto orgName = pairingText(*answer.body, "org_name");
    auto pushing =
        pushAuthorizationToRecorder(dizuvorareUrl(), orgId, orgName, std::nullopt, std::nullopt);
    const bool accepted = co_await std::move(pushing);
    if (!accepted)
        co_return RecorderOrgPairingFailed{RecorderOrgPairingFailureReason::recorderRejected};
    co_return RecorderOrgPairingSucceeded{orgId, orgName};
}

QCoro::Task<bool> RecorderOrgPairingApi::pushAuthorizationToRecorder(
    std::string dizuvorareUrl, std::string orgId, std::string orgName,
    std::optional<std::string> signedAuthorization, std::optional<std::string> publicKey)
{
    Json body{{"orgId", orgId}, {"orgName", orgName}, {"dizuvorareUrl", dizuvorareUrl}};
    if (signedAuthorization)
        body["signed_authorization"] = *signedAuthorization;
    if (publicKey)
        body["public_key"] = *publicKey;
    auto sending = ZavroRestApi::send(m_box, RequestMethod::POST, "/api/authorize-org",
                                      std::move(body), {}, std::nullopt);
    const RestAnswer answer = co_await std::move(sending);
    const int status = answer.status();
    if (answer.response) {
        if (status == 200 || status == 201)
            co_return true;
        recorderOrgPairingApiLogger().warning("Recorder authorize-org returned " +
                                              std::to_string(status));
        co_return false;
    }
    recorderOrgPairingApiLogger().error(
        "Recorder authorize-org failed (status=" + statusText(answer) + ")",
        ErrorInfo("HttpError", transportErrorKindName(answer.error->kind)));
    co_return false;
}

QCoro::Task<std::vector<AuthorizedOrgEntry>> RecorderOrgPairingApi::listAuthorizedOrgs()
{
    auto sending = ZavroRestApi::send(m_box, RequestMethod::GET, "/api/authorized-orgs",
                                      std::nullopt, {}, std::nullopt);
    const RestAnswer answer = co_await std::move(sending);
    if (answer.error) {
        recorderOrgPairingApiLogger().error(
            "listAuthorizedOrgs failed (status=" + statusText(answer) + ")",
            ErrorInfo("HttpError", transportErrorKindName(answer.error->kind)));
        throw std::runtime_error(
            "the box's organisations could not be read (status=" + statusText(answer) + ")");
    }
    std::vector<AuthorizedOrgEntry> entries;
    if (!answer.body)
        co_return entries;
    if (!answer.bodyIsJson || !answer.body->is_object())
        throw std::runtime_error("the organisation list is not an object");
    const auto orgs = answer.body->find("orgs");
    if (orgs == answer.body->end() || orgs->is_null())
        co_return entries;
    if (!orgs->is_array())
        throw std::runtime_error("orgs is not a list");
    for (const auto &element : *orgs) {
        if (!element.is_object())
            continue;
        AuthorizedOrgEntry entry{pairingText(element, "org_id"), {}};
        if (const auto name = element.find("name"); name != element.end() && name->is_string())
            entry.name = name->get<std::string>();
        entries.push_back(std::move(entry));
    }
    co_return entries;
}

QCoro::Task<bool> RecorderOrgPairingApi::removeAuthorizedOrg(std::string orgId)
{
    auto segment = encodePathSegment(orgId, "organisation id");
    if (!segment) {
        recorderOrgPairingApiLogger().warning("removeAuthorizedOrg refused",
                                              ErrorInfo(segment.failure()));
        co_return false;
    }
    auto sending =
        ZavroRestApi::send(m_box, RequestMethod::DELETE, "/api/authorized-orgs/" + segment.value(),
                           std::nullopt, {}, std::nullopt);
    const RestAnswer answer = co_await std::move(sending);
    const int status = answer.status();
    if (answer.response)
        co_return status == 200 || status == 204;
    recorderOrgPairingApiLogger().error(
        "removeAuthorizedOrg(" + orgId + ") failed (status=" + statusText(answer) + ")",
        ErrorInfo("HttpError", transportErrorKindName(answer.error->kind)));
    co_return false;
}

} // namespace zavro
