/*
 * Runs the recorder storage client against a scripted HTTP peer and checks what it makes of each
 * answer. A test builds a client aimed at the fixture's peer, scripts a reply for a path, runs the
 * returned task to its end and then looks at the outcome, the last recorded request or the log.
 * The script has to be set before the call, since the reply is served while the task runs. Summary
 * reads end in a value, nullopt or an exception, while a refused pairing comes back as an ordinary
 * value holding a reason.
 */
#include "data/services/remote/recorder/recorder_storage_api.h"

#include "core/log/log_hub.h"
#include "data/services/remote/http_client.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

class RecorderStorageApiTest : public testing::Test
{
protected:
    // Builds a new client on the peer's base URL with JSON headers and no credentials. The
    // client's own timeouts are longer than the 5s the tests hand to runTask.
    RecorderStorageApi api()
    {
        HttpClientOptions options;
        options.baseUrl = m_cloud.baseUrl();
        options.defaultHeaders = {{"accept", "application/json"},
                                  {"content-type", "application/json"}};
        options.timeouts.connect = 10s;
        options.timeouts.receive = 20s;
        return RecorderStorageApi(HttpClient::create(std::move(options)).value());
    }
    // GoogleTest creates a new fixture for each test, so scripted replies and recorded requests do
    // not carry over from one test to the next.
    FakeHttpPeer m_cloud;
};

TEST_F(RecorderStorageApiTest, ReadsTheSummaryOfTheBoxUnderItsEncodedId)
{
    struct Case
    {
        const char *answer;
        std::optional<RecorderStorageSummary> expected;
    };
    // Allocated hours and hours per source lose their fraction (12.9 becomes 12, 10.5 becomes 10),
    // while used hours stay a floating value. A source without a user name is kept with an empty
    // one. Null counts as absent, so the last two rows both give a default summary.
    const Case cases[] = {
        {R"({"allocated_hours": 12.9, "used_hours": 3, "recorder_id": "box 1",
             "recorder_name": null, "grace_period_ends_at": "2025-03-01T00:00:00Z",
             "sources": [{"user_name": "anna", "hours": 10.5}, {"hours": 2}]})",
         RecorderStorageSummary{12, 3.0, "2025-03-01T00:00:00Z", {{"anna", 10}, {"", 2}}}},
        {R"({})", RecorderStorageSummary{}},
        {R"({"used_hours": null, "allocated_hours": null, "sources": null})",
         RecorderStorageSummary{}},
    };
    auto client = api();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        m_cloud.scriptJson("/api/v1/recorders/box%201/storage-summary", 200, c.answer);
        EXPECT_EQ(runTask(client.fetchSummary("box 1"), 5s), c.expected);
    }
    EXPECT_EQ(m_cloud.requests().back().target, "/api/v1/recorders/box%201/storage-summary");
    EXPECT_EQ(m_cloud.requests().back().headers.count("authorization"), 0u);

    // A 200 without a body means no summary, just like a 404. That differs from the body {} above,
    // which yields a default summary.
    m_cloud.script("/api/v1/recorders/box%201/storage-summary", FakeReply{.status = 200});
    EXPECT_EQ(runTask(client.fetchSummary("box 1"), 5s), std::nullopt) << "an empty answer";
    m_cloud.scriptJson("/api/v1/recorders/box%201/storage-summary", 404, "{}");
    EXPECT_EQ(runTask(client.fetchSummary("box 1"), 5s), std::nullopt);
    // Absent or null members are tolerated, but a member of the wrong type makes the read throw.
    // Even the recorder name is checked this way: null passed above, 5 does not.
    for (const char *unreadable :
         {R"({"recorder_name": 5})", R"({"allocated_hours": "10"})", R"({"sources": [1]})",
          R"({"sources": {"user_name": "x"}})", R"([1])"}) {
        SCOPED_TRACE(unreadable);
        m_cloud.scriptJson("/api/v1/recorders/box%201/storage-summary", 200, unreadable);
        EXPECT_ANY_THROW(runTask(client.fetchSummary("box 1"), 5s));
    }
    // A server error must not look like a missing summary, so 500 throws where 404 gave nullopt.
    m_cloud.scriptJson("/api/v1/recorders/box%201/storage-summary", 500, "{}");
    EXPECT_ANY_THROW(runTask(client.fetchSummary("box 1"), 5s));
    EXPECT_ANY_THROW(runTask(client.fetchSummary("../admin"), 5s));
}

TEST_F(RecorderStorageApiTest, ARedemptionSendsTheTrimmedNameAndTellsRefusalsApart)
{
    auto client = api();
    m_cloud.scriptJson("/api/v1/recorders/pair", 200, R"({"allocated_hours": 10.0})");
    EXPECT_EQ(runTask(client.pair("123456", "box-1", std::string("  Main pitch ")), 5s),
              RecorderPairingOutcome(RecorderPairingSucceeded{}));
    // Objects of ordered_json compare as sequences, so this pins the key order as well as the
    // trimmed name.
    EXPECT_EQ(Json::parse(m_cloud.requests().back().body.toStdString()),
              Json::parse(R"({"code": "123456", "recorder_id": "box-1",
                              "recorder_name": "Main pitch"})"));
    // A name of blanks trims to nothing and is treated like no name: the key is left out, not sent
    // as an empty text.
    for (const auto &name : {std::optional<std::string>("   "), std::optional<std::string>()}) {
        runTask(client.pair("123456", "box-1", name), 5s);
        EXPECT_FALSE(
            Json::parse(m_cloud.requests().back().body.toStdString()).contains("recorder_name"));
    }

    using R = RecorderPairingFailureReason;
    struct Case
    {
        int status;
        const char *body;
        R reason;
    };
    // The error text outranks the status: a bare 409 means already used, but 409 with
    // code_not_found means not found. The 400 rows get their reason from the text alone. A 500 is
    // reported as a network failure and, unlike in the summary read, does not throw.
    const Case cases[] = {
        {404, "{}", R::codeNotFound},
        {410, "{}", R::codeExpired},
        {400, R"({"error": "code_expired"})", R::codeExpired},
        {409, R"({"error": "code_not_found"})", R::codeNotFound},
        {409, "{}", R::codeAlreadyUsed},
        {400, R"({"error": "code_already_used"})", R::codeAlreadyUsed},
        {422, "{}", R::unexpected},
        {429, "{}", R::rateLimited},
        {400, R"({"error": "rate_limited"})", R::rateLimited},
        {500, "", R::network},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        m_cloud.scriptJson("/api/v1/recorders/pair", c.status, c.body);
        EXPECT_EQ(runTask(client.pair("123456", "box-1", std::nullopt), 5s),
                  RecorderPairingOutcome(RecorderPairingFailed{c.reason}));
    }
    // A success status with a wrongly typed member is neither success nor refusal, so it throws.
    m_cloud.scriptJson("/api/v1/recorders/pair", 200, R"({"warning": 3})");
    EXPECT_ANY_THROW(runTask(client.pair("123456", "box-1", std::nullopt), 5s));
}

TEST_F(RecorderStorageApiTest, AnUnexpectedRefusalIsLoggedOnceWithoutItsBody)
{
    std::vector<std::string> lines;
    // The hub is shared by the whole process, hence the filter on the key. The callback writes to
    // lines by reference, so lines is declared first and outlives the subscription.
    auto subscription = LogHub::instance().records().listen([&](const LogRecord &record) {
        if (record.key == "RecorderStorageApi")
            lines.push_back(record.message);
    });
    auto client = api();
    m_cloud.scriptJson("/api/v1/recorders/pair", 422, R"({"error": "bad", "echo": "123456"})");
    runTask(client.pair("123456", "box-1", std::nullopt), 5s);
    // A 410 maps to a known reason and must add no line, which the count of one below confirms.
    m_cloud.scriptJson("/api/v1/recorders/pair", 410, R"({"echo": "123456"})");
    runTask(client.pair("123456", "box-1", std::nullopt), 5s);
    ASSERT_EQ(lines.size(), 1u);
    // The line carries the status, the error text and the recorder id, but not the echoed pairing
    // code.
    EXPECT_EQ(lines[0], "Pair API returned 422 with error: bad (recorderId=box-1)");
}

} // namespace
