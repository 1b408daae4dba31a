/*
 * Checks the client's set-up, login, password, recording, settings and update calls against a
 * scripted box on loopback. A helper builds each client with a known or unknown box address, a
 * resolver that records the names it is asked for, and a second peer as the one permitted password
 * relay. Tests script an answer for a path, run the call to its end, then compare the parsed
 * result and the request the peer recorded. Cases that must send nothing are proved by request
 * counts that do not move.
 */
#include "data/services/remote/box/recorder_local_api_http.h"

#include "core/log/log_hub.h"
#include "core/time/iso_time.h"
#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// Keeps the box and the relay as separate peers, so a request that goes to the wrong one shows up
// in its count.
class RecorderLocalApiTest : public testing::Test
{
protected:
    // With a known address the set-up calls go there; with nullopt they fall back to the LAN host
    // name. The client's resolver points back at this fixture, so the client must not outlive the
    // test.
    RecorderLocalApiHttp api(std::optional<std::string> known)
    {
        RecorderLocalApiOptions options;
        options.setupBaseUrl = [known] { return known; };
        // The fake listens on a port of its own, so the port has to be part of the host entry. The
        // resolver supplies only the address.
        options.lanHost = "zavro-box.local:" + std::to_string(m_box.port());
        // Answers with loopback for any name, so a LAN name reaches the fake without real name
        // lookup. The host is taken by value and therefore lives in the coroutine's own frame.
        options.resolveHost = [this](std::string host) -> QCoro::Task<std::optional<std::string>> {
            m_resolved.push_back(host);
            co_return std::string("127.0.0.1");
        };
        // The only origin that may receive the signed reset request. The box's own address is left
        // out on purpose of the relay test below.
        options.relayOrigins = {m_relay.baseUrl()};
        return RecorderLocalApiHttp(std::move(options));
    }
    // A later match replaces an earlier one, so after several calls this is the newest request for
    // the path, or null if there was none.
    const RecordedRequest *last(const std::string &path)
    {
        const RecordedRequest *found = nullptr;
        for (const auto &request : m_box.peer().requests())
            if (request.path() == path)
                found = &request;
        return found;
    }

    FakeBox m_box;
    FakeHttpPeer m_relay;
    // Names passed to the resolver, in call order, without the port.
    std::vector<std::string> m_resolved;
};

// Follows the fallback path: no address is known, the LAN name is resolved, and the request
// arrives at the fake through 127.0.0.1.
TEST_F(RecorderLocalApiTest, WithNoBoxKnownTheSetUpGoesToTheLanHostNameByItsAddress)
{
    m_box.peer().scriptJson("/api/setup/status", 200, R"({"needs_setup": true})");
    auto client = api(std::nullopt);
    const auto status = runTask(client.getSetupStatus(), 5s);
    ASSERT_TRUE(status);
    // The two flags are opposites: needs_setup true means not provisioned.
    EXPECT_FALSE(status->provisioned);
    // The configured entry was "zavro-box.local:" plus a port. Only the name may reach the
    // resolver, and only once.
    EXPECT_EQ(m_resolved, std::vector<std::string>{"zavro-box.local"});
    EXPECT_EQ(m_box.peer().requestCount("/api/setup/status"), 1);
}

// A wrong type in a key that is read voids the whole answer, while a missing key falls back to a
// default.
TEST_F(RecorderLocalApiTest, ReadsTheSetUpStatusStrictly)
{
    struct Case
    {
        const char *answer;
        std::optional<RecorderSetupStatus> expected;
    };
    // An empty object counts as not provisioned. With "provisioned": true and "needs_setup": true
    // together the first decides, so the result is true. The organization_linked flag does not
    // show in the expected value, yet a text in its place voids the answer.
    const Case cases[] = {
        {R"({"needs_setup": false})", RecorderSetupStatus{true}},
        {R"({"needs_setup": true})", RecorderSetupStatus{false}},
        {R"({})", RecorderSetupStatus{false}},
        // The key "provisioned" wins when present, even as null.
        {R"({"provisioned": null, "needs_setup": false})", RecorderSetupStatus{false}},
        {R"({"provisioned": true, "needs_setup": true, "organization_linked": false,
             "recorder_id": "box-1", "link_code": "123456", "admin_email": "a@b.test"})",
         RecorderSetupStatus{true, "box-1", "123456", "a@b.test"}},
        // `true` is a boolean, 1 is not; a number is no id; nor is a text a flag.
        {R"({"provisioned": 1})", std::nullopt},
        {R"({"provisioned": true, "recorder_id": 7})", std::nullopt},
        {R"({"needs_setup": "no"})", std::nullopt},
        {R"({"provisioned": true, "organization_linked": "yes"})", std::nullopt},
        {R"([true])", std::nullopt},
        {R"(not json)", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        m_box.peer().scriptJson("/api/setup/status", 200, c.answer);
        auto client = api(m_box.baseUrl());
        EXPECT_EQ(runTask(client.getSetupStatus(), 5s), c.expected);
    }
    // An empty body is no answer, unlike the empty object above, which reads as a box that is not
    // provisioned.
    m_box.peer().script("/api/setup/status", FakeReply{.status = 200});
    auto client = api(m_box.baseUrl());
    EXPECT_EQ(runTask(client.getSetupStatus(), 5s), std::nullopt) << "an empty answer";
}

// Covers the request body, the passwords refused before sending, and the answers that count as a
// finished set-up.
TEST_F(RecorderLocalApiTest, ProvisionsWithTheEmailOnlyWhenGivenAndRefusesPaddedPasswords)
{
    m_box.peer().scriptJson("/api/setup", 200, R"({"admin_token": "tok", "recorder_id": "box-1"})");
    auto client = api(m_box.baseUrl());
    EXPECT_EQ(runTask(client.provisionRecorder(std::nullopt, "Main pitch", "s3cret"), 5s),
              (RecorderProvisionResult{"tok", "box-1"}));
    // Without an email the key must be absent. The comparison would also fail on a null or an
    // empty text.
    EXPECT_EQ(Json::parse(last("/api/setup")->body.toStdString()),
              Json::parse(R"({"name": "Main pitch", "password": "s3cret"})"));
    EXPECT_TRUE(runTask(client.provisionRecorder(std::string("a@b.test"), "B", "pw"), 5s));
    EXPECT_EQ(Json::parse(last("/api/setup")->body.toStdString()),
              Json::parse(R"({"name": "B", "password": "pw", "email": "a@b.test"})"));
    // An empty email is treated like none, so the box does not get an empty address.
    EXPECT_TRUE(runTask(client.provisionRecorder(std::string(""), "C", "pw"), 5s));
    EXPECT_FALSE(Json::parse(last("/api/setup")->body.toStdString()).contains("email"));

    // Taken before the refused passwords, so an unchanged count proves they were stopped in the
    // client and not by the box.
    const int sent = m_box.peer().requestCount("/api/setup");
    // White space at either end, a tab included, and an empty password are refused. They are not
    // trimmed, since the user would then have a different password from the one typed.
    for (const char *padded : {" pw", "pw ", "", "\tpw"})
        EXPECT_EQ(runTask(client.provisionRecorder(std::nullopt, "D", padded), 5s), std::nullopt);
    EXPECT_EQ(m_box.peer().requestCount("/api/setup"), sent) << "nothing sent";

    struct Case
    {
        const char *answer;
        bool ok;
    };
    // A token must be present and not empty, and the recorder id must be text. The last case
    // differs from the one before only in its token and passes, so the refusals come from the
    // values and not from the scripting.
    for (const auto &c : {Case{R"({"recorder_id": "box-1"})", false},
                          Case{R"({"admin_token": "t", "recorder_id": 3})", false},
                          Case{R"({"admin_token": "", "recorder_id": "x"})", false},
                          Case{R"({"admin_token": "t", "recorder_id": "x"})", true}}) {
        SCOPED_TRACE(c.answer);
        m_box.peer().scriptJson("/api/setup", 200, c.answer);
        EXPECT_EQ(runTask(client.provisionRecorder(std::nullopt, "E", "pw"), 5s).has_value(), c.ok);
    }
}

// A wrong password and a success without a token give the same empty result, so callers learn only
// whether they got a token.
TEST_F(RecorderLocalApiTest, LoginGivesTheTokenOrNothing)
{
    // Login takes the box address with each call, so the client needs no known set-up address.
    auto client = api(std::nullopt);
    m_box.peer().scriptJson("/api/admin/login", 200, R"({"token": "adm"})");
    EXPECT_EQ(runTask(client.login(m_box.baseUrl(), "pw"), 5s), std::optional<std::string>("adm"));
    EXPECT_EQ(Json::parse(last("/api/admin/login")->body.toStdString()),
              Json::parse(R"({"password": "pw"})"));
    // Login is the call that obtains the token, so there is none to send yet.
    EXPECT_EQ(last("/api/admin/login")->headers.count("authorization"), 0U);
    m_box.peer().scriptJson("/api/admin/login", 401, R"({"error": "wrong_password"})");
    EXPECT_EQ(runTask(client.login(m_box.baseUrl(), "pw"), 5s), std::nullopt);
    m_box.peer().scriptJson("/api/admin/login", 200, R"({})");
    EXPECT_EQ(runTask(client.login(m_box.baseUrl(), "pw"), 5s), std::nullopt);
    // A box name is no box address: nothing leaves.
    EXPECT_EQ(runTask(client.login("http://evil.example", "pw"), 5s), std::nullopt);
}

// Two steps: the box hands out a signed request, then the client passes it to the relay. The
// relay's address comes from the box's answer and is therefore checked against the configured
// origins.
TEST_F(RecorderLocalApiTest, ThePasswordResetIsRelayedOnlyToTheConfiguredRelay)
{
    auto client = api(std::nullopt);
    // A 429 sets the flag in the result, so callers can tell "too many requests" from other
    // failures.
    m_box.peer().scriptJson("/api/admin/reset-password", 429, "{}");
    EXPECT_EQ(runTask(client.requestPasswordReset(m_box.baseUrl()), 5s),
              (PasswordResetRequestResult{true, std::nullopt}));
    // All three fields are present, but "u" is no relay address, so there is no result. The flag
    // stays false because this was not a 429.
    m_box.peer().scriptJson("/api/admin/reset-password", 200,
                            R"({"relay_url": "u", "relay_payload": "p", "relay_signature": "s"})");
    EXPECT_EQ(runTask(client.requestPasswordReset(m_box.baseUrl()), 5s),
              (PasswordResetRequestResult{false, std::nullopt}));
    // Built at run time, because the relay's address is known only once the peer is running.
    const std::string relayUrl = m_relay.baseUrl() + "/api/relay/reset";
    m_box.peer().scriptJson("/api/admin/reset-password", 200,
                            Json{{"relay_url", relayUrl},
                                 {"relay_payload", "p"},
                                 {"relay_signature", "s"},
                                 {"email_hint", "a***@b.test"}}
                                .dump());
    const auto reset = runTask(client.requestPasswordReset(m_box.baseUrl()), 5s);
    // Stops the test here if there is no result, since the steps below dereference it.
    ASSERT_TRUE(reset.result);
    EXPECT_EQ(reset.result->emailHint, "a***@b.test");

    // A 202 with an empty body is enough: success is judged by the status.
    m_relay.scriptJson("/api/relay/reset", 202, "");
    EXPECT_TRUE(client.relaysTo(relayUrl));
    EXPECT_TRUE(runTask(client.relayPasswordReset(*reset.result), 5s));
    // One request in total also shows that relaysTo() only compares addresses and sends nothing.
    ASSERT_EQ(m_relay.totalRequests(), 1);
    // Only the payload and its signature go to the relay. The email hint and the relay address
    // stay with the client.
    EXPECT_EQ(Json::parse(m_relay.requests()[0].body.toStdString()),
              Json::parse(R"({"payload": "p", "signature": "s"})"));
    m_relay.scriptJson("/api/relay/reset", 500, "");
    EXPECT_FALSE(runTask(client.relayPasswordReset(*reset.result), 5s));

    // Another origin, even the box itself, never gets the signed request.
    auto elsewhere = *reset.result;
    for (const auto &url : {m_box.baseUrl() + "/api/relay/reset", std::string("https://x.test/r"),
                            std::string("not a url")}) {
        elsewhere.relayUrl = url;
        EXPECT_FALSE(client.relaysTo(url)) << url;
        EXPECT_FALSE(runTask(client.relayPasswordReset(elsewhere), 5s)) << url;
    }
    EXPECT_EQ(m_box.peer().requestCount("/api/relay/reset"), 0);
    // The two requests are the accepted relay and the one answered with 500. None of the three
    // foreign addresses added to them.
    EXPECT_EQ(m_relay.totalRequests(), 2);
}

// A success has no code. A failure carries the box's code if it is text, and "network_error"
// otherwise.
TEST_F(RecorderLocalApiTest, ThePasswordChangeReportsTheBoxesCode)
{
    auto client = api(std::nullopt);
    struct Case
    {
        FakeReply reply;
        AdminPasswordChangeResult expected;
    };
    // The 204 has no body and still succeeds. The 400 passes on "wrong_current_password", while a
    // plain text body and the number 5 both end as "network_error".
    const Case cases[] = {
        {FakeReply{.status = 204}, {std::nullopt, true}},
        {FakeReply{.status = 400,
                   .headers = {{"content-type", "application/json"}},
                   .body = R"({"error": "wrong_current_password"})"},
         {"wrong_current_password", false}},
        {FakeReply{.status = 400, .body = "plain text"}, {"network_error", false}},
        {FakeReply{.status = 400, .body = R"({"error": 5})"}, {"network_error", false}},
    };
    for (const auto &c : cases) {
        m_box.peer().script("/api/admin/password", c.reply);
        EXPECT_EQ(runTask(client.changeAdminPassword("tok", m_box.baseUrl(), "old", "new"), 5s),
                  c.expected);
    }
    // The loop sends the same values each time, so checking the newest request is enough.
    EXPECT_EQ(last("/api/admin/password")->headers.at("authorization"), "Bearer tok");
    EXPECT_EQ(Json::parse(last("/api/admin/password")->body.toStdString()),
              Json::parse(R"({"current_password": "old", "new_password": "new"})"));
    // Refused for its address, which gives "unknown" and not "network_error".
    EXPECT_EQ(runTask(client.changeAdminPassword("tok", "ftp://x", "old", "new"), 5s),
              (AdminPasswordChangeResult{"unknown", false}));
}

// Separates three outcomes: deleted, refused by the box with a reason, and failed without one. The
// scope travels in the body of the DELETE and not in the query.
TEST_F(RecorderLocalApiTest, DeletesWithTheScopeInTheBodyAndTellsTheOutcomesApart)
{
    auto client = api(std::nullopt);
    struct Case
    {
        FakeReply reply;
        RecordingDeleteResult expected;
    };
    // Adds the content type that a JSON answer has. The case with only a status shows that a
    // success needs neither a type nor a body.
    const auto json = [](int status, const char *body) {
        return FakeReply{
            .status = status, .headers = {{"content-type", "application/json"}}, .body = body};
    };
    // After a 200 the recording counts as deleted whatever the body holds, so a 1 for
    // cloud_copy_kept just reads as false. A refusal needs both the 409 and a text code: a 409
    // with the number 3 and a 500 with a text code are plain failures.
    const Case cases[] = {
        {json(200, R"({"cloud_copy_kept": true, "cloud_copy_removed": false})"),
         RecordingDeleted{true}},
        {json(200, R"({"cloud_copy_kept": 1})"), RecordingDeleted{false}},
        {FakeReply{.status = 200}, RecordingDeleted{false}},
        {json(409, R"({"error": "recording_active"})"), RecordingDeleteRefused{"recording_active"}},
        {json(409, R"({"error": 3})"), RecordingDeleteFailed{}},
        {json(500, R"({"error": "boom"})"), RecordingDeleteFailed{}},
    };
    for (const auto &c : cases) {
        // The id "rec 1" has to be percent-encoded as a single path segment, so its space becomes
        // %20.
        m_box.peer().script("/api/admin/recordings/rec%201", c.reply);
        EXPECT_EQ(runTask(client.deleteRecording("tok", m_box.baseUrl(), "rec 1",
                                                 RecordingDeleteScope::Everywhere),
                          5s),
                  c.expected);
    }
    const auto *request = last("/api/admin/recordings/rec%201");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->method, "DELETE");
    EXPECT_EQ(request->target, "/api/admin/recordings/rec%201") << "no query";
    EXPECT_EQ(Json::parse(request->body.toStdString()), Json::parse(R"({"scope": "everywhere"})"));

    // Counted over all paths, since a path-like id could otherwise lead to a request on a path the
    // test does not look at.
    const auto before = m_box.peer().totalRequests();
    // A slash or ".." in an id would change which path the DELETE names, so such ids are refused
    // before a request is built.
    for (const char *id : {"", "a/b", ".."}) {
        EXPECT_EQ(
            runTask(client.deleteRecording("tok", m_box.baseUrl(), id, RecordingDeleteScope::Local),
                    5s),
            RecordingDeleteResult{RecordingDeleteFailed{}});
        EXPECT_FALSE(runTask(client.excludeRecording("tok", m_box.baseUrl(), id), 5s));
    }
    EXPECT_EQ(m_box.peer().totalRequests(), before) << "empty and path-like ids are refused";
}

// Goes through the read calls one by one. They differ in how much a wrong type costs: one field,
// or the whole answer.
TEST_F(RecorderLocalApiTest, ReadsAdminSettingsAndUpdateAnswers)
{
    auto client = api(std::nullopt);
    const auto base = m_box.baseUrl();
    // A guest_wifi that is no object is ignored and leaves an empty text. Inside an object, as in
    // the next answer, an ssid of the wrong type voids everything.
    m_box.peer().scriptJson("/api/admin/info", 200,
                            R"({"name": "Ada", "node_id": "n", "guest_wifi": "off"})");
    EXPECT_EQ(runTask(client.fetchAdminInfo("t", base), 5s), (AdminInfo{"Ada", ""}));
    m_box.peer().scriptJson("/api/admin/info", 200,
                            R"({"name": "Ada", "guest_wifi": {"ssid": 1}})");
    EXPECT_EQ(runTask(client.fetchAdminInfo("t", base), 5s), std::nullopt);

    m_box.peer().scriptJson("/api/admin/settings/upload", 200, R"({"enabled": true})");
    EXPECT_EQ(runTask(client.fetchUploadEnabled("t", base), 5s), std::optional<bool>(true));
    // The text "yes" is not read as true or false. The result is empty, so a caller does not show
    // a setting the box did not report.
    m_box.peer().scriptJson("/api/admin/settings/upload", 200, R"({"enabled": "yes"})");
    EXPECT_EQ(runTask(client.fetchUploadEnabled("t", base), 5s), std::nullopt);

    m_box.peer().scriptJson("/api/admin/network-mode", 200, R"({"mode": "glinet"})");
    EXPECT_EQ(runTask(client.fetchNetworkMode("t", base), 5s),
              std::optional<std::string>("glinet"));

    struct UpdateCase
    {
        const char *answer;
        std::optional<RecorderAutoUpdateSettings> expected;
    };
    // Without a bundle_sha the update is dropped but the enabled flag is kept. The time 11:00 at
    // +01:00 equals 10:00 UTC. A time that cannot be read, such as "yesterday", costs only the
    // time, not the update.
    const UpdateCase updates[] = {
        {R"({"enabled": "yes"})", std::nullopt},
        {R"({"enabled": true, "available_update": {"version": "3.3"}})",
         RecorderAutoUpdateSettings{true, std::nullopt}},
        {R"({"enabled": false, "available_update": {"version": "3.3", "bundle_sha": "ab",
             "detected_at": "2024-03-01T11:00:00+01:00"}})",
         RecorderAutoUpdateSettings{
             false,
             RecorderAvailableUpdate{"3.3", "ab", parseIsoTime("2024-03-01T10:00:00Z")->time}}},
        {R"({"enabled": true, "available_update": {"version": "3.3", "bundle_sha": "ab",
             "detected_at": "yesterday"}})",
         RecorderAutoUpdateSettings{true, RecorderAvailableUpdate{"3.3", "ab", std::nullopt}}},
    };
    // Calls the parser directly, as these cases concern the JSON alone and need no box.
    for (const auto &c : updates) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(parseRecorderAutoUpdateSettings(Json::parse(c.answer)), c.expected);
    }
    // A 404 gives no settings at all, which differs from settings with updates switched off.
    m_box.peer().scriptJson("/api/admin/settings/auto-update", 404, "{}");
    EXPECT_EQ(runTask(client.fetchAutoUpdate("t", base), 5s), std::nullopt);

    // The outcome follows from the status alone, as the body is the same empty object each time. A
    // 409 has its own outcome because an update is then already under way.
    for (const auto &[status, expected] : std::vector<std::pair<int, RecorderUpdateStartOutcome>>{
             {202, RecorderUpdateStartOutcome::started},
             {409, RecorderUpdateStartOutcome::alreadyRunning},
             {404, RecorderUpdateStartOutcome::failed}}) {
        m_box.peer().scriptJson("/api/admin/update/start", status, "{}");
        EXPECT_EQ(runTask(client.startUpdate("t", base), 5s), expected) << status;
    }
}

// Lets two calls fail with a marked text in the answer and searches the log for it. The password
// calls of the other tests rely on the same rule.
TEST_F(RecorderLocalApiTest, NoBodyReachesTheLog)
{
    std::vector<std::string> lines;
    // Comes after the vector it fills, so it goes first at the end of the test and no late record
    // reaches a destroyed vector.
    auto subscription = LogHub::instance().records().listen([&](const LogRecord &record) {
        lines.push_back(record.message + " " +
                        (record.exception ? record.exception->text : std::string{}));
    });
    auto client = api(m_box.baseUrl());
    // The marker sits in the "error" key, the place where a refusal code would be read, so it is
    // the text most likely to slip into a message.
    m_box.peer().scriptJson("/api/setup/status", 500, R"({"error": "secret-body-text"})");
    EXPECT_EQ(runTask(client.getSetupStatus(), 5s), std::nullopt);
    m_box.peer().scriptJson("/api/admin/login", 500, R"({"error": "secret-body-text"})");
    EXPECT_EQ(runTask(client.login(m_box.baseUrl(), "pw"), 5s), std::nullopt);
    // The failures must have logged something, or the search below would prove nothing.
    ASSERT_FALSE(lines.empty());
    for (const auto &line : lines)
        EXPECT_EQ(line.find("secret-body-text"), std::string::npos) << line;
}

} // namespace
