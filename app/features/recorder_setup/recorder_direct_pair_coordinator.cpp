/*
 * Carries out one direct pairing of a box with organisations as a single coroutine and reports it
 * as one outcome. It asks the cloud for signed authorisations, pushes them to the box one after
 * another and confirms to the cloud the ids the box took. The order matters: the push needs what
 * the request returned, and the confirmation needs the list gathered by the pushes. A step that
 * fails as a whole ends the pairing, while a single refused organisation is logged and left out.
 */
#include "app/features/recorder_setup/recorder_direct_pair_coordinator.h"

#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/recorder/recorder_org_pairing_api.h"

namespace zavro {

namespace {

using namespace std::chrono_literals;

// A function-local static, so the logger is built on first use and shared by later calls.
const ZavroLogger &directPairLogger()
{
    static const ZavroLogger log("RecorderDirectPairCoordinator");
    return log;
}

// Translates the cloud API's reasons into the coordinator's own. recorderRejected has no
// counterpart here, because it describes the box's answer and pair() sets it itself.
DirectPairFailureReason reasonOf(RecorderDirectPairFailureReason reason)
{
    switch (reason) {
    case RecorderDirectPairFailureReason::forbidden: return DirectPairFailureReason::forbidden;
    case RecorderDirectPairFailureReason::recorderUnknown:
        return DirectPairFailureReason::recorderUnknown;
    case RecorderDirectPairFailureReason::validation: return DirectPairFailureReason::validation;
    case RecorderDirectPairFailureReason::rateLimited: return DirectPairFailureReason::rateLimited;
    case RecorderDirectPairFailureReason::network: return DirectPairFailureReason::network;
    }
    return DirectPairFailureReason::network;
}

/// The pairing's clients: bounded, so a silent peer ends the pairing instead of a spinner.
std::shared_ptr<HttpClient> client(std::string baseUrl, std::optional<std::string> bearer,
                                   bool localNetwork, std::shared_ptr<TimerSource> timers)
{
    HttpClientOptions options;
    options.baseUrl = std::move(baseUrl);
    options.allowsLocalNetworkHttp = localNetwork;
    options.defaultHeaders = {{"accept", "application/json"}, {"content-type", "application/json"}};
    if (bearer)
        options.defaultHeaders.push_back({"Authorization", "Bearer " + *bearer});
    options.timeouts.connect = 10s;
    options.timeouts.receive = 20s;
    options.timeouts.send = 20s;
    auto created = HttpClient::create(std::move(options), std::move(timers));
    // Null stands for a client that could not be created; pair() treats the two clients
    // differently in that case.
    return created ? std::move(created).value() : nullptr;
}

} // namespace

// The strings repeat the enumerator names, so a new enumerator needs its own case here or it is
// logged as network.
std::string directPairFailureReasonText(DirectPairFailureReason reason)
{
    switch (reason) {
    case DirectPairFailureReason::forbidden: return "DirectPairFailureReason.forbidden";
    case DirectPairFailureReason::recorderUnknown: return "DirectPairFailureReason.recorderUnknown";
    case DirectPairFailureReason::validation: return "DirectPairFailureReason.validation";
    case DirectPairFailureReason::rateLimited: return "DirectPairFailureReason.rateLimited";
    case DirectPairFailureReason::network: return "DirectPairFailureReason.network";
    case DirectPairFailureReason::recorderRejected:
        return "DirectPairFailureReason.recorderRejected";
    }
    return "DirectPairFailureReason.network";
}

RecorderDirectPairCoordinator::RecorderDirectPairCoordinator(RecorderDirectPairDeps deps)
    : m_deps(std::move(deps))
{}

QCoro::Task<DirectPairOutcome> RecorderDirectPairCoordinator::pair(std::string accessToken,
                                                                   std::string nodeId,
                                                                   std::vector<std::string> orgIds,
                                                                   std::string boxBaseUrl)
{
    auto cloud = client(m_deps.cloudBaseUrl, accessToken, false, m_deps.timers);
    std::optional<std::string> adminToken;
    // An empty id cannot name a stored token, so the lookup is skipped and the box client is built
    // without an Authorization header.
    if (m_deps.boxToken && !nodeId.empty()) {
        auto reading = m_deps.boxToken(nodeId);
        adminToken = co_await std::move(reading);
    }
    auto box = client(boxBaseUrl, adminToken, true, m_deps.timers);
    // Without a cloud client nothing has been sent yet. A missing box client is let through here:
    // no push takes place then, and the pairing ends as recorderRejected after the request.
    if (!cloud)
        co_return DirectPairFailed{DirectPairFailureReason::network, {}};
    RecorderDirectPairApi api(cloud);
    auto requesting = api.requestPairing(nodeId, orgIds);
    const auto requested = co_await std::move(requesting);
    // This is the one failure that passes on organisation ids, as the cloud's answer names those
    // it failed for.
    if (const auto *failed = std::get_if<RecorderDirectPairFailed>(&requested))
        co_return DirectPairFailed{reasonOf(failed->reason), failed->failedOrgs};

    // If the cloud signs A, B and C and the box refuses B, this becomes A, C. Those two are
    // confirmed and the pairing counts as succeeded, with B noted in the log.
    std::vector<std::string> accepted;
    if (box) {
        RecorderOrgPairingApi boxApi(cloud, box);
        // The references point into requested, which lives in the coroutine frame and so stays
        // valid across the waits in the loop.
        for (const auto &org : std::get<RecorderDirectPairOk>(requested).orgs) {
            auto pushing = boxApi.pushAuthorizationToRecorder(
                org.dizuvorareUrl, org.orgId, org.orgName, org.signedAuthorization, org.publicKey);
            const bool taken = co_await std::move(pushing);
            if (taken)
                accepted.push_back(org.orgId);
            else
                directPairLogger().warning("Recorder rejected /authorize-org for org " + org.orgId);
        }
    }
    // With nothing accepted there is nothing to confirm, so the cloud is not asked a second time.
    if (accepted.empty())
        co_return DirectPairFailed{DirectPairFailureReason::recorderRejected, {}};
    auto confirming = api.confirm(nodeId, accepted);
    const auto confirmed = co_await std::move(confirming);
    // The box has already taken the accepted authorisations when this failure is reported.
    if (const auto *failed = std::get_if<RecorderDirectPairFailed>(&confirmed))
        co_return DirectPairFailed{reasonOf(failed->reason), {}};
    co_return DirectPairSucceeded{};
}

} // namespace zavro
