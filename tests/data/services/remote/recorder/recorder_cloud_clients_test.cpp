/*
 * Checks the clients that pair a recorder with organisations, using a scripted HTTP peer as the
 * cloud and a fake box as the recorder. Redeeming a code runs through both: the cloud's answer
 * supplies the organisation, which is then pushed to the box, while listing and removal talk to
 * the box and direct pairing and linking talk to the cloud. Expected refusals come back as result
 * values, whereas a success reply that lacks required data throws in the pairing clients. Scripted
 * replies are replaced between calls, so the order of script and call matters.
 */
#include "data/services/remote/http_client.h"
#include "data/services/remote/recorder/recorder_org_pairing_api.h"
#include "data/services/remote/recorder/recorder_setup_api.h"

#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// An empty bearer leaves the Authorization header out instead of sending a blank one.
std::shared_ptr<HttpClient> clientOf(const std::string &baseUrl, const std::string &bearer = {})
{
    HttpClientOptions options;
    options.baseUrl = baseUrl;
    options.defaultHeaders = {{"accept", "application/json"}, {"content-type", "application/json"}};
    if (!bearer.empty())
        options.defaultHeaders.push_back({"Authorization", "Bearer " + bearer});
    return HttpClient::create(std::move(options)).value();
}

TEST(RecorderOrgPairingApi, TellsRedeemFailuresApartInTheirOrder)
{
    using R = RecorderOrgPairingFailureReason;
    struct Case
    {
        int status;
        std::optional<std::string> error;
        R reason;
    };
    // The rows fix the precedence. A 404 wins over any error text, and "code_not_found" wins over
    // the 409 that would otherwise mean already used. A 410 means expired unless the text says
    // revoked. A 500 stays a network failure even with "code_expired" in its body.
    const Case cases[] = {
        {404, "code_expired", R::codeNotFound}, {409, "code_not_found", R::codeNotFound},
        {410, "code_expired", R::codeExpired},  {410, "code_revoked", R::codeNotFound},
        {410, "other", R::codeExpired},         {410, std::nullopt, R::codeExpired},
        {409, "taken", R::codeAlreadyUsed},     {429, std::nullopt, R::rateLimited},
        {500, "code_expired", R::network},      {0, std::nullopt, R::network},
    };
    for (const auto &c : cases)
        EXPECT_EQ(redeemFailureReason(c.status, c.error), c.reason)
            << c.status << " " << c.error.value_or("-");
}

TEST(RecorderOrgPairingApi, RedeemsThenPushesAndAsksTheBoxNothingAfterACloudFailure)
{
    FakeHttpPeer cloud;
    FakeBox box;
    box.emulateAdminApi({});
    // The cloud client comes first, the box client second. The trailing slash on the cloud URL
    // must be gone from the URL pushed to the box, which is compared with the plain base URL
    // below.
    RecorderOrgPairingApi api(clientOf(cloud.baseUrl() + "/"), clientOf(box.baseUrl(), "adm"));
    cloud.scriptJson("/api/v1/recorders/authorize-org", 200,
                     R"({"org_id": "o1", "org_name": "Club One"})");
    EXPECT_EQ(runTask(api.redeem("123456"), 5s),
              RecorderOrgPairingOutcome{(RecorderOrgPairingSucceeded{"o1", "Club One"})});
    const auto &push = box.peer().requests().back();
    EXPECT_EQ(push.path(), "/api/authorize-org");
    EXPECT_EQ(push.headers.at("authorization"), "Bearer adm");
    // Both sides are dumped from ordered JSON, so key order counts while whitespace in the body
    // does not.
    EXPECT_EQ(Json::parse(push.body.toStdString()).dump(),
              Json({{"orgId", "o1"}, {"orgName", "Club One"}, {"dizuvorareUrl", cloud.baseUrl()}})
                  .dump());

    // Taken after the successful push, so an unchanged count shows that the refused code never led
    // to a request to the box.
    const auto pushes = box.peer().requestCount("/api/authorize-org");
    cloud.scriptJson("/api/v1/recorders/authorize-org", 410, R"({"error": "code_revoked"})");
    EXPECT_EQ(runTask(api.redeem("123456"), 5s),
              RecorderOrgPairingOutcome{
                  RecorderOrgPairingFailed{RecorderOrgPairingFailureReason::codeNotFound}});
    EXPECT_EQ(box.peer().requestCount("/api/authorize-org"), pushes);

    // The cloud accepts the code this time, but a 202 from the box is not taken as acceptance,
    // although it is a 2xx status.
    box.admin().authorizeStatus = 202;
    cloud.scriptJson("/api/v1/recorders/authorize-org", 200,
                     R"({"org_id": "o2", "org_name": "Club Two"})");
    EXPECT_EQ(runTask(api.redeem("123456"), 5s),
              RecorderOrgPairingOutcome{
                  RecorderOrgPairingFailed{RecorderOrgPairingFailureReason::recorderRejected}});

    // The name is missing from a 200 reply. That is reported as an exception, not as one of the
    // failure reasons.
    cloud.scriptJson("/api/v1/recorders/authorize-org", 200, R"({"org_id": "o3"})");
    EXPECT_THROW(runTask(api.redeem("123456"), 5s), std::exception) << "an unusable success";
}

TEST(RecorderOrgPairingApi, ListsAndRemovesWithTheIdAsOneEncodedSegment)
{
    FakeBox box;
    // Entries are read leniently up to a point: a missing name becomes an empty string and the
    // bare number 5 is skipped.
    box.peer().scriptJson("/api/authorized-orgs", 200,
                          R"({"orgs": [{"org_id": "o1", "name": "A", "added_at": "x"},
                                       {"org_id": "o 2"}, 5]})");
    RecorderOrgPairingApi api(clientOf("https://cloud.test"), clientOf(box.baseUrl()));
    EXPECT_EQ(runTask(api.listAuthorizedOrgs(), 5s),
              (std::vector<AuthorizedOrgEntry>{{"o1", "A"}, {"o 2", ""}}));
    // An object without an org_id is not skipped like the number above; it fails the whole list.
    box.peer().scriptJson("/api/authorized-orgs", 200, R"({"orgs": [{"name": "no id"}]})");
    EXPECT_THROW(runTask(api.listAuthorizedOrgs(), 5s), std::exception);
    box.peer().scriptJson("/api/authorized-orgs", 500, "{}");
    EXPECT_THROW(runTask(api.listAuthorizedOrgs(), 5s), std::exception);

    // The blank in "o 2" has to travel as %20 to match this path. A 204 confirms the removal,
    // while the 202 below does not.
    box.peer().script("/api/authorized-orgs/o%202", FakeReply{.status = 204});
    EXPECT_TRUE(runTask(api.removeAuthorizedOrg("o 2"), 5s));
    box.peer().script("/api/authorized-orgs/o%202", FakeReply{.status = 202});
    EXPECT_FALSE(runTask(api.removeAuthorizedOrg("o 2"), 5s));
    // Ids that are empty or contain a slash are refused before any request, so they cannot reach
    // another path on the box.
    const auto before = box.peer().totalRequests();
    for (const char *id : {"", "../x", "a/b"})
        EXPECT_FALSE(runTask(api.removeAuthorizedOrg(id), 5s)) << id;
    EXPECT_EQ(box.peer().totalRequests(), before);
}

TEST(RecorderDirectPairApi, ReadsTheReasonAndTheFailedOrganisations)
{
    using R = RecorderDirectPairFailureReason;
    FakeHttpPeer cloud;
    RecorderDirectPairApi api(clientOf(cloud.baseUrl(), "account"));
    struct Case
    {
        int status;
        const char *body;
        RecorderDirectPairFailed expected;
    };
    // A 403 means forbidden only when the error text says so; otherwise it falls back to network.
    // Non-string entries in failed_orgs are dropped, so ["o2", 7] leaves just "o2". A body that is
    // not JSON still gives a result instead of throwing.
    const Case cases[] = {
        {403, R"({"error": "forbidden", "failed_orgs": ["o2", 7]})", {R::forbidden, {"o2"}}},
        {403, R"({"error": "nope"})", {R::network, {}}},
        {404, "{}", {R::recorderUnknown, {}}},
        {422, "{}", {R::validation, {}}},
        {429, "{}", {R::rateLimited, {}}},
        {500, "not json", {R::network, {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        cloud.scriptJson("/api/v1/recorders/direct-pair", c.status, c.body);
        EXPECT_EQ(runTask(api.requestPairing("box-1", {"o1", "o2"}), 5s),
                  RecorderDirectPairResult{c.expected});
    }
    EXPECT_EQ(Json::parse(cloud.requests().back().body.toStdString()),
              Json::parse(R"({"node_id": "box-1", "org_ids": ["o1", "o2"]})"));
    // An empty node id gives the same validation result as a 422 from the cloud.
    const RecorderDirectPairResult refused = RecorderDirectPairFailed{R::validation, {}};
    EXPECT_EQ(runTask(api.requestPairing("", {"o1"}), 5s), refused);

    // A null recorder_id is accepted, the stray 3 in the list is skipped, and expiresAt has no
    // place in the expected result.
    cloud.scriptJson("/api/v1/recorders/direct-pair", 200,
                     R"({"recorder_id": null, "orgs": [3, {"orgId": "o1", "orgName": "A",
                        "dizuvorareUrl": "https://x", "publicKey": "k",
                        "signedAuthorization": "s", "expiresAt": 9}]})");
    const RecorderDirectPairResult signedOrgs =
        RecorderDirectPairOk{{RecorderDirectPairOrgData{"o1", "A", "https://x", "k", "s"}}};
    EXPECT_EQ(runTask(api.requestPairing("box-1", {"o1"}), 5s), signedOrgs);
    // The same organisation without its publicKey makes the whole reply unusable, so the call
    // throws instead of returning a partial list.
    cloud.scriptJson("/api/v1/recorders/direct-pair", 200,
                     R"({"orgs": [{"orgId": "o1", "orgName": "A", "dizuvorareUrl": "https://x",
                                   "signedAuthorization": "s", "expiresAt": 9}]})");
    EXPECT_THROW(runTask(api.requestPairing("box-1", {"o1"}), 5s), std::exception);
}

TEST(RecorderSetupApi, LinksByCodeAndMapsTheInvalidCodeToItsGermanText)
{
    FakeHttpPeer cloud;
    // Takes only a base URL; the account token is passed with each call and goes out as the
    // bearer.
    RecorderSetupApi api(cloud.baseUrl());
    cloud.scriptJson("/api/recorders/box%201/link-org", 204, "");
    EXPECT_TRUE(runTask(api.linkOrg("account", "482913", "box 1"), 5s));
    EXPECT_EQ(cloud.requests().back().headers.at("authorization"), "Bearer account");
    // Only the 422 is checked for the German text. The 500 further down is reported as a network
    // failure, so a server fault is not mistaken for a wrong code.
    cloud.scriptJson("/api/recorders/box%201/link-org", 422, "{}");
    const auto refused = runTask(api.linkOrg("account", "000000", "box 1"), 5s);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().message(),
              std::optional<std::string>("Ungültiger oder abgelaufener Verknüpfungscode."));
    cloud.scriptJson("/api/recorders/box%201/link-org", 500, "{}");
    const auto down = runTask(api.linkOrg("account", "000000", "box 1"), 5s);
    ASSERT_FALSE(down);
    EXPECT_EQ(down.failure().kind(), FailureKind::Network);
    const auto before = cloud.totalRequests();
    EXPECT_FALSE(runTask(api.linkOrg("account", "1", ""), 5s));
    EXPECT_EQ(cloud.totalRequests(), before) << "an empty id sends nothing";
}

} // namespace
