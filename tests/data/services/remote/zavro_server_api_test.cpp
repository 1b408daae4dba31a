/*
 * Checks what the cloud API operations put on the wire and how their answers turn into typed
 * results, with a scripted HTTP server at the other end. A connection supplies the api object and
 * the headers; runTask drives a call to its end, after which the test looks at the result, the
 * last recorded request or the log. Unsuitable ids and an empty upload list must be settled before
 * anything is sent, which the tests prove by counting requests. The last tests cover the separate
 * link service and the function that assembles the default headers.
 */
#include "data/services/remote/zavro_server_api.h"

#include "tests/data/services/remote/cloud_api_fixture.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ZavroServerApiTest : public CloudApiTest
{
};

TEST_F(ZavroServerApiTest, EachOperationSendsItsMethodPathAndBody)
{
    auto connection = connect("bearer-1");
    // The reference points into the connection, which therefore has to outlive every lambda in the
    // table.
    const auto &api = connection->api();
    // The body is compared as text, not as parsed JSON, so the order of the keys counts as well as
    // their values.
    struct Case
    {
        const char *name;
        std::function<void()> run;
        const char *method;
        const char *target;
        const char *body;
    };
    // An id with a space is percent-encoded: "v 1" is sent as v%201. Some POSTs without arguments
    // still send {}, while the GET and DELETE rows send no body. Accepting a share without a
    // session leaves target_session_id out instead of sending null. Several operations take their
    // arguments in a different order from the body, as registerDevice does with secret, name and
    // node id, so swapping two strings would compile and be caught only here.
    const Case cases[] = {
        {"exchange", [&] { (void)runTask(api.exchangeToken("idp")); }, "POST",
         "/api/v1/auth/exchange", "{}"},
        {"refresh", [&] { (void)runTask(api.refreshToken("r1")); }, "POST", "/api/v1/auth/refresh",
         R"({"refresh_token":"r1"})"},
        {"logout", [&] { (void)runTask(api.logout("r1")); }, "POST", "/api/v1/auth/logout",
         R"({"refresh_token":"r1"})"},
        {"device", [&] { (void)runTask(api.registerDevice("secret", "Laptop", "node-1")); }, "POST",
         "/api/v1/devices",
         R"({"node_id":"node-1","install_secret":"secret","name":"Laptop","platform":"macos"})"},
        {"summary", [&] { (void)runTask(api.getMembershipSummary()); }, "GET",
         "/api/v1/users/me/membership-summary", ""},
        {"playback", [&] { (void)runTask(api.getVideoPlaybackUrl("v 1")); }, "GET",
         "/api/v1/videos/v%201/url", ""},
        {"download", [&] { (void)runTask(api.getVideoDownloadUrl("v1")); }, "POST",
         "/api/v1/videos/v1/download-url", "{}"},
        {"thumbnail", [&] { (void)runTask(api.getVideoThumbnailUrl("v1")); }, "GET",
         "/api/v1/videos/v1/thumbnail-url", ""},
        {"upload",
         [&] {
             (void)runTask(api.fetchSessionsUploadProgress({"s1", "s2"}));
         },
         "POST", "/api/v1/sessions/upload-progress", R"({"session_ids":["s1","s2"]})"},
        {"roster", [&] { (void)runTask(api.getEntityRosterSlots("e1")); }, "GET",
         "/api/v1/entities/e1/roster-slots", ""},
        {"tactics", [&] { (void)runTask(api.getTacticsConfig("e1")); }, "GET",
         "/api/v1/entities/e1/tactics-config", ""},
        {"sport mode", [&] { (void)runTask(api.getSportMode("handball")); }, "GET",
         "/api/v1/sport-engine/sport-modes/handball", ""},
        {"sport state", [&] { (void)runTask(api.getSportSessionState("s1")); }, "GET",
         "/api/v1/sport-engine/sessions/s1/state", ""},
        {"changelog", [&] { (void)runTask(api.getChangelogEntry("1.4.2")); }, "GET",
         "/api/v1/changelog/1.4.2", ""},
        {"signing key", [&] { (void)runTask(api.fetchShareSigningKey("o1")); }, "GET",
         "/api/v1/orgs/o1/share-signing-key", ""},
        {"create share",
         [&] {
             (void)runTask(api.createSessionShare(SessionShareAudience::Opponent,
                                                  SessionShareExpiresPreset::Unlimited, "s1", "ABC",
                                                  "tok"));
         },
         "POST", "/api/v1/session-shares",
         R"({"token":"tok","short_code":"ABC","session_id":"s1","audience":"opponent","expires_preset":"unlimited"})"},
        {"short code", [&] { (void)runTask(api.patchSessionShareShortCode("sh1", "XYZ", "tok")); },
         "PATCH", "/api/v1/session-shares/sh1/short-code", R"({"short_code":"XYZ","token":"tok"})"},
        {"list shares", [&] { (void)runTask(api.listSessionShares("s1")); }, "GET",
         "/api/v1/sessions/s1/shares", ""},
        {"revoke", [&] { (void)runTask(api.revokeSessionShare("sh1")); }, "DELETE",
         "/api/v1/session-shares/sh1", ""},
        {"resolve", [&] { (void)runTask(api.resolveSessionShare("t1")); }, "GET",
         "/api/v1/session-shares/t1", ""},
        {"snapshot", [&] { (void)runTask(api.fetchSessionShareSnapshot("t1")); }, "GET",
         "/api/v1/session-shares/t1/snapshot", ""},
        {"status", [&] { (void)runTask(api.fetchSessionShareStatus("t1")); }, "GET",
         "/api/v1/session-shares/t1/status", ""},
        {"accept with session",
         [&] { (void)runTask(api.acceptOpponentShare("[]", "e1", std::string{"s9"}, "t1")); },
         "POST", "/api/v1/session-shares/t1/accept",
         R"({"target_entity_id":"e1","target_session_id":"s9","events_snapshot":"[]"})"},
        {"accept without session",
         [&] { (void)runTask(api.acceptOpponentShare("[]", "e1", std::nullopt, "t1")); }, "POST",
         "/api/v1/session-shares/t1/accept", R"({"target_entity_id":"e1","events_snapshot":"[]"})"},
        {"reports", [&] { (void)runTask(api.getSessionSnapshotReports("s1")); }, "GET",
         "/api/v1/sessions/s1/snapshot-reports", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = m_cloud.totalRequests();
        c.run();
        // The results are discarded in the table, so this count is what proves that the call sent
        // something. Exactly one more request also rules out a retry, and makes lastRequest belong
        // to this row.
        ASSERT_EQ(m_cloud.totalRequests(), before + 1);
        EXPECT_EQ(lastRequest().method, c.method);
        EXPECT_EQ(lastRequest().target, c.target);
        EXPECT_EQ(lastRequest().body.toStdString(), c.body);
        // The content type is expected on every row, including the GETs that have no body.
        EXPECT_EQ(lastRequest().headers.at("content-type"), "application/json");
        EXPECT_EQ(lastRequest().headers.at("x-app-platform"), "macos");
    }
}

TEST_F(ZavroServerApiTest, TheExchangeSendsTheIdentityTokenEvenOnAConnectionWithABearer)
{
    // The connection's own bearer is replaced for the exchange alone. The next call carries
    // cloud-token again, so the identity token must not be stored on the connection.
    auto connection = connect("cloud-token");
    (void)runTask(connection->api().exchangeToken("identity-token"));
    EXPECT_EQ(lastRequest().headers.at("authorization"), "Bearer identity-token");
    (void)runTask(connection->api().getMembershipSummary());
    EXPECT_EQ(lastRequest().headers.at("authorization"), "Bearer cloud-token");
}

TEST_F(ZavroServerApiTest, SigningInCarriesTheAnswersTokenOnTheNewConnection)
{
    m_cloud.scriptJson(
        "/api/v1/auth/exchange", 200,
        R"({"token":"session-token","refresh_token":"r","expires_at":"2030-01-01T00:00:00Z","v":2,)"
        R"("user":{"id":"u1","name":"Ann","email":"a@example.test"}})");
    // This exchange is the static one: it needs no existing connection and returns a pair, the new
    // connection first and the decoded answer second.
    auto signedIn = runTask(
        ZavroServerConnection::exchangeToken(m_cloud.baseUrl(), &m_globals, "identity-token"));
    ASSERT_TRUE(signedIn) << signedIn.failure().toString();
    EXPECT_EQ(lastRequest().headers.at("authorization"), "Bearer identity-token");
    EXPECT_EQ(signedIn->second.user.email, "a@example.test");
    (void)runTask(signedIn->first->api().getMembershipSummary());
    // The identity token has served its purpose by now; the new connection must send the token
    // from the answer.
    EXPECT_EQ(lastRequest().headers.at("authorization"), "Bearer session-token");
}

TEST_F(ZavroServerApiTest, AnEmptyUploadListSendsNothing)
{
    auto connection = connect();
    // An empty list has a known answer, so it succeeds with an empty result without asking the
    // server.
    const auto progress = runTask(connection->api().fetchSessionsUploadProgress({}));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->empty());
    // The count also covers connect, which therefore sends no request of its own.
    EXPECT_EQ(m_cloud.totalRequests(), 0);
}

TEST_F(ZavroServerApiTest, AnIdThatWouldLeaveItsPathSegmentFailsBeforeAnyRequest)
{
    auto connection = connect();
    // Each of these could change which path or query the server sees, or is refused for looking as
    // if it could. An empty id would leave the segment blank, and "a..b" is refused although it
    // isn't a parent reference. A space is not on the list: the first test shows that it is
    // encoded and sent.
    const std::vector<std::string> ids{"",      "a/b", "..",   "a..b",  "a\\b",
                                       "a?x=1", "a#f", "a\nb", "a\x01", "."};
    for (const auto &id : ids) {
        SCOPED_TRACE(id);
        const auto url = runTask(connection->api().getVideoPlaybackUrl(id));
        ASSERT_FALSE(url);
        EXPECT_EQ(url.failure().kind(), FailureKind::Validation);
        // A second operation runs the same ids, so the check is shown to cover share tokens as
        // well as video ids.
        const auto status = runTask(connection->api().fetchSessionShareStatus(id));
        EXPECT_FALSE(status);
    }
    // Ten ids through two operations make twenty calls, and not one may reach the server.
    EXPECT_EQ(m_cloud.totalRequests(), 0);
}

TEST_F(ZavroServerApiTest, MalformedAnswersEndAsDecodingFailures)
{
    auto connection = connect();
    const auto &api = connection->api();
    // The array row holds an object with a proper url, but the object has to be at the top level.
    // Text that isn't JSON ends in the same kind as JSON of the wrong shape.
    for (const char *body : {R"({})", R"({"url": 5})", R"([{"url":"x"}])", R"("text")",
                             R"({"url": null})", "not json"}) {
        SCOPED_TRACE(body);
        m_cloud.scriptJson("/api/v1/videos/v1/url", 200, body);
        const auto url = runTask(api.getVideoPlaybackUrl("v1"));
        ASSERT_FALSE(url);
        EXPECT_EQ(url.failure().kind(), FailureKind::Decoding);
    }
    // Scripting the path again replaces the earlier reply, and a well-formed body then succeeds on
    // the same connection.
    m_cloud.scriptJson("/api/v1/videos/v1/url", 200, R"({"url":"https://cdn.example.test/v1"})");
    EXPECT_EQ(runTask(api.getVideoPlaybackUrl("v1")).valueOrNull(), "https://cdn.example.test/v1");

    m_cloud.scriptJson("/api/v1/videos/v1/thumbnail-url", 200,
                       R"({"url":"https://cdn.example.test/t","expires_at":"someday"})");
    const auto thumbnail = runTask(api.getVideoThumbnailUrl("v1"));
    ASSERT_FALSE(thumbnail);
    // An unreadable date is reported as Unknown, unlike a missing or mistyped field, so code that
    // handles only Decoding would not see it.
    EXPECT_EQ(thumbnail.failure().kind(), FailureKind::Unknown);
    m_cloud.scriptJson(
        "/api/v1/videos/v1/thumbnail-url", 200,
        R"({"url":"https://cdn.example.test/t","expires_at":"2030-01-01T01:00:00+01:00"})");
    const auto good = runTask(api.getVideoThumbnailUrl("v1"));
    ASSERT_TRUE(good);
    // One o'clock at an offset of +01:00 is midnight UTC, which is exactly the start of the day,
    // so ignoring the offset would be an hour out.
    EXPECT_EQ(good->expiresAt, std::chrono::sys_days{std::chrono::year{2030} / 1 / 1});
}

TEST_F(ZavroServerApiTest, ReadsDataEnvelopesAsEachEndpointSays)
{
    auto connection = connect();
    const auto &api = connection->api();
    // Both operations receive the same body, whose data is an array and not an object.
    // getSportMode answers with an empty object, while getTacticsConfig returns the whole body
    // with its envelope.
    m_cloud.scriptJson("/api/v1/sport-engine/sport-modes/m", 200, R"({"data":[1],"x":1})");
    m_cloud.scriptJson("/api/v1/entities/e/tactics-config", 200, R"({"data":[1],"x":1})");
    m_cloud.scriptJson("/api/v1/entities/e/roster-slots", 200,
                       R"({"data":[{"id":"a"},3,{"id":"b"}]})");
    EXPECT_EQ(runTask(api.getSportMode("m")).valueOrNull(), nlohmann::ordered_json::object());
    EXPECT_EQ(runTask(api.getTacticsConfig("e")).valueOrNull(),
              nlohmann::ordered_json::parse(R"({"data":[1],"x":1})"));
    const auto slots = runTask(api.getEntityRosterSlots("e"));
    ASSERT_TRUE(slots);
    // The 3 between the two objects is skipped. This is more lenient than requestList, where one
    // such element fails the entire list.
    ASSERT_EQ(slots->size(), 2u);
    EXPECT_EQ(slots->at(1)["id"], "b");
}

TEST_F(ZavroServerApiTest, UploadProgressAndShareAnswersComeBackTyped)
{
    auto connection = connect();
    const auto &api = connection->api();
    // The entry for s1 has no uploadProgress and is left out of the result, though s1 was asked
    // for. A caller must therefore cope with fewer entries than ids.
    m_cloud.scriptJson("/api/v1/sessions/upload-progress", 200,
                       R"({"data":{"s2":{"uploadStatus":"uploading","uploadProgress":0.5},)"
                       R"("s1":{"uploadStatus":"done"}}})");
    const auto progress = runTask(api.fetchSessionsUploadProgress({"s1", "s2"}));
    ASSERT_TRUE(progress);
    ASSERT_EQ(progress->size(), 1u);
    EXPECT_EQ(progress->front().first, "s2");

    // A taken short code is an outcome the caller can act on, so this 409 comes back as a success
    // that holds a collision. The id is a number in the answer and the string "7" in the result.
    m_cloud.scriptJson("/api/v1/session-shares", 409, R"({"error":"short_code_collision","id":7})");
    const auto collision = runTask(api.createSessionShare(
        SessionShareAudience::Viewer, SessionShareExpiresPreset::Default, "s1", "ABC", "t"));
    ASSERT_TRUE(collision);
    EXPECT_EQ(*collision, SessionShareCreateOutcome{SessionShareCodeCollision{"7"}});
    // The status is the same but the error is another one, so the call falls back to an ordinary
    // Conflict failure.
    m_cloud.scriptJson("/api/v1/session-shares", 409, R"({"error":"other","code":"c"})");
    const auto other = runTask(api.createSessionShare(
        SessionShareAudience::Viewer, SessionShareExpiresPreset::Default, "s1", "ABC", "t"));
    ASSERT_FALSE(other);
    EXPECT_EQ(other.failure().kind(), FailureKind::Conflict);

    // A refusal because the share belongs to the same organisation is likewise a value and not a
    // failure.
    m_cloud.scriptJson("/api/v1/session-shares/t1/accept", 422, R"({"error":"own_org"})");
    EXPECT_EQ(runTask(api.acceptOpponentShare("[]", "e", std::nullopt, "t1")).valueOrNull(),
              AcceptShareOutcome{AcceptShareOwnOrg{}});
    // With a JSON body even a 500 becomes a value: it keeps the status, and the text under
    // "message" is not carried over.
    m_cloud.scriptJson("/api/v1/session-shares/t1/accept", 500, R"({"message":"x"})");
    EXPECT_EQ(runTask(api.acceptOpponentShare("[]", "e", std::nullopt, "t1")).valueOrNull(),
              AcceptShareOutcome{(AcceptShareUnexpected{500, std::nullopt})});
    // Without a body there is nothing to interpret, so the same status now ends as a Server
    // failure.
    m_cloud.scriptJson("/api/v1/session-shares/t1/accept", 500, "");
    const auto bare = runTask(api.acceptOpponentShare("[]", "e", std::nullopt, "t1"));
    ASSERT_FALSE(bare);
    EXPECT_EQ(bare.failure().kind(), FailureKind::Server);
}

TEST_F(ZavroServerApiTest, AShareTokenInThePathNeverReachesTheLog)
{
    // The token becomes a path segment of the request URL, which is how it could end up in both
    // logs.
    const std::string token = "S3cretShareToken0123456789abcdef";
    auto connection = connect();
    (void)runTask(connection->api().fetchSessionShareStatus(token));
    const auto api = logLines("ZavroRestApi");
    const auto curl = logLines("CURL Interceptor");
    // The loops below would pass on an empty log without checking anything, so both logs must have
    // at least one line first.
    ASSERT_FALSE(api.empty());
    ASSERT_FALSE(curl.empty());
    for (const auto &line : api)
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    for (const auto &line : curl)
        EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(ZavroServerApiTest, TheShortLinkServiceGetsItsOwnHeadersAndBody)
{
    FakeHttpPeer links;
    // create can fail, so it returns a result that has to be checked before the connection inside
    // it is used.
    auto connection = ZavroLinkConnection::create(links.baseUrl(), &m_globals);
    ASSERT_TRUE(connection);
    // The reply has no body, and registerLink must still count it as a success.
    links.script("/api/links", FakeReply{201});
    EXPECT_TRUE(runTask((*connection)->api().registerLink("ABC", "https://share.example.test/x")));
    const auto &request = links.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body.toStdString(),
              R"({"code":"ABC","long_url":"https://share.example.test/x"})");
    // The recorded header names are looked up in lower case, whatever case they were sent in.
    EXPECT_EQ(request.headers.at("user-agent"), "Zavro/1.4.2+77 (macos; test)");
    EXPECT_EQ(request.headers.at("app-version"), "1.4.2 (77)");
    // The link service is told the version through app-version but gets neither the X-App-Version
    // header of the cloud API nor a bearer.
    EXPECT_FALSE(request.headers.contains("x-app-version"));
    EXPECT_FALSE(request.headers.contains("authorization"));
}

TEST(CloudDefaultHeaders, LeaveOutTheBuildHeadersUntilTheBuildInformationIsSet)
{
    BaseGlobals partial;
    partial.setUserAgent("Zavro/1+1 (macos)");
    partial.setAppVersion("1 (1)");
    // The comparison covers the order of the headers too, so moving one in cloudDefaultHeaders
    // breaks this test even if the set stays the same.
    const HttpHeaders base{{"accept", "application/json"},
                           {"content-type", "application/json"},
                           {"User-Agent", "Zavro/1+1 (macos)"},
                           {"App-Version", "1 (1)"}};
    // The flag asks for the build headers, but they are left out without an error as long as the
    // version and build number are not set.
    EXPECT_EQ(cloudDefaultHeaders(&partial, true), base);
    partial.setMarketingVersion("1.0.0");
    partial.setAppBuildNumber(12);
    // The three build headers are appended after the base ones, and the number 12 is sent as text.
    auto full = base;
    full.emplace_back("X-App-Version", "1.0.0");
    full.emplace_back("X-App-Build", "12");
    full.emplace_back("X-App-Platform", "macos");
    EXPECT_EQ(cloudDefaultHeaders(&partial, true), full);
    // With the build information now present, only the flag keeps these headers out, so both
    // conditions are needed to send them.
    EXPECT_EQ(cloudDefaultHeaders(&partial, false), base);
}

} // namespace
} // namespace zavro::test
