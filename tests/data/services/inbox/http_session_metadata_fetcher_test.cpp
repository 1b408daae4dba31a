/*
 * Checks an HTTP fetch of session metadata against a fake peer, and the decoding of the JSON
 * document without any network. The fixture scripts a reply, builds a fetcher that points at the
 * fake peer, runs its task to the end and compares the result variant, the requests the peer saw
 * and the log lines. Log messages arrive through a listener on the shared LogHub and stay in the
 * fixture until a test clears them. Time comes from a manual timer source, so the timeout test
 * moves it by hand.
 */
#include "data/services/inbox/http_session_metadata_fetcher.h"

#include "tests/fakes/fake_cloud_shares.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using Json = nlohmann::ordered_json;
using test::FakeCloudShares;
using test::FakeHttpPeer;
using test::runTask;

// The number in updated_at counts milliseconds and names the same instant as date: 1709287200000
// is 2024-03-01T10:00:00Z. There is no away_entity, so that field must read as absent.
const char *snakeDocument = R"({
    "version": 2, "session_id": "ses_1", "session_name": "Derby", "date": "2024-03-01T10:00:00Z",
    "sport": "handball", "updated_at": 1709287200000, "recorder_id": "rec_7",
    "home_entity": {"id": "e1", "name": "Home"},
    "videos": [{"id": "v1", "camera_name": "Tribüne", "started_at": "2024-03-01T10:00:00Z",
                "duration": 5400, "status": "uploaded", "hls_url": "https://cdn.example.test/v1.m3u8"}]
})";

class HttpSessionMetadataFetcherTest : public testing::Test
{
protected:
    HttpSessionMetadataFetcherTest()
    {
        m_records = LogHub::instance().records().listen(
            [this](const LogRecord &record) { m_logLines.push_back(record.message); });
    }

    // An empty base means the fake peer's own URL. The token is captured by value, so the callback
    // stays valid after this call returns. The timer source is shared with the fixture, which lets
    // a test move the fetcher's time.
    HttpSessionMetadataFetcher fetcher(std::optional<std::string> token = "bearer-ann",
                                       std::string base = {})
    {
        return HttpSessionMetadataFetcher(
            base.empty() ? m_cloud.baseUrl() : base, [token] { return token; }, m_timers);
    }

    // Matches a substring, so an expected text may stop before the part of a message that varies.
    bool logged(const std::string &text) const
    {
        for (const auto &line : m_logLines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    FakeHttpPeer m_cloud;
    // Built from m_cloud, so it has to be declared after it: members are initialised in
    // declaration order.
    FakeCloudShares m_shares{m_cloud};
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::vector<std::string> m_logLines;
    // Declared after m_logLines and so destroyed before it, because the listener appends to that
    // vector.
    Subscription m_records;
};

TEST_F(HttpSessionMetadataFetcherTest, ReadsTheDocumentWithTheBearerUnderOneSlash)
{
    m_shares.metadata("ses_1", 200, snakeDocument);
    // The base ends in a slash here, and the target expected below still has a single one in front
    // of api.
    auto subject = fetcher("bearer-ann", m_cloud.baseUrl() + "/");
    const auto result = runTask(subject.fetch("ses_1"));
    ASSERT_TRUE(std::holds_alternative<SessionMetadataFetchOk>(result));
    const auto &metadata = std::get<SessionMetadataFetchOk>(result).metadata;
    EXPECT_EQ(metadata.sessionId, "ses_1");
    EXPECT_EQ(metadata.updatedAt, parseIsoTime("2024-03-01T10:00:00Z")->time);
    EXPECT_EQ(metadata.homeEntity, (SessionMetadataEntityRef{"e1", "Home"}));
    EXPECT_EQ(metadata.awayEntity, std::nullopt);
    ASSERT_EQ(metadata.videos.size(), 1u);
    EXPECT_EQ(metadata.videos[0].cameraName, "Tribüne");
    EXPECT_EQ(metadata.videos[0].status, SessionMetadataVideoStatus::Uploaded);
    ASSERT_EQ(m_cloud.requests().size(), 1u);
    EXPECT_EQ(m_cloud.requests()[0].target, "/api/v1/sessions/ses_1/metadata");
    EXPECT_EQ(m_cloud.requests()[0].headers.at("authorization"), "Bearer bearer-ann");
}

// A missing token and an empty one both count as signed out, and an id with path steps is refused
// as well; all three give the network result. The request total is read before the last fetch,
// because that one does reach the peer.
TEST_F(HttpSessionMetadataFetcherTest, SignedOutSendsNothingAndAnUnsafeIdIsNeverSent)
{
    for (const auto &token : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        auto subject = fetcher(token);
        EXPECT_TRUE(
            std::holds_alternative<SessionMetadataFetchNetwork>(runTask(subject.fetch("ses_1"))));
    }
    EXPECT_TRUE(logged("Protected metadata fetch skipped without authentication"));
    auto subject = fetcher();
    EXPECT_TRUE(
        std::holds_alternative<SessionMetadataFetchNetwork>(runTask(subject.fetch("../orgs/o1"))));
    EXPECT_EQ(m_cloud.totalRequests(), 0);

    // A space is encoded rather than refused: "ses 1" travels as ses%201, so the reply is scripted
    // under the encoded form.
    m_shares.metadata("ses%201", 404, "{}");
    EXPECT_TRUE(
        std::holds_alternative<SessionMetadataFetchNotFound>(runTask(subject.fetch("ses 1"))));
    EXPECT_EQ(m_cloud.requests().back().target, "/api/v1/sessions/ses%201/metadata");
}

TEST_F(HttpSessionMetadataFetcherTest, EachStatusGivesItsResult)
{
    struct Case
    {
        int status;
        std::string body;
        // The index of the expected alternative in the result variant, so reordering the variant's
        // types breaks these numbers. Index 1 is the malformed result, which the std::get below
        // relies on.
        std::size_t kind;
        // Null means that no log line is checked, not that none may be written.
        const char *log;
    };
    for (const auto &c : {
             Case{403, "{}", 2, nullptr},
             Case{401, "{}", 2, nullptr},
             Case{410, "{}", 3, "metadata.json fetch failed: 410 for sessionId=ses_1"},
             Case{503, "{}", 3, "metadata.json network error (type=badResponse, sessionId=ses_1)"},
             Case{200, "", 1, nullptr},
             Case{200, R"({"session_id": "ses_1"})", 1, "metadata.json parse failed"},
             Case{200, "[1,", 1, "metadata.json parse failed"},
         }) {
        SCOPED_TRACE(c.status);
        // Without this a line from an earlier case could satisfy a later one, since two cases
        // expect the same text.
        m_logLines.clear();
        m_shares.metadata("ses_1", c.status, c.body);
        auto subject = fetcher();
        const auto result = runTask(subject.fetch("ses_1"));
        EXPECT_EQ(result.index(), c.kind);
        if (c.log) {
            EXPECT_TRUE(logged(c.log));
        }
        if (c.status == 200 && c.body.empty()) {
            EXPECT_EQ(std::get<SessionMetadataFetchMalformed>(result).reason, "empty body");
        }
    }
}

TEST_F(HttpSessionMetadataFetcherTest, AnAnswerPastFiveSecondsIsANetworkResult)
{
    test::FakeReply reply;
    reply.hold = true;
    m_cloud.script(FakeCloudShares::metadataPath("ses_1"), std::move(reply));
    auto subject = fetcher();
    auto task = subject.fetch("ses_1");
    std::optional<SessionMetadataFetchResult> result;
    // The lambda captures nothing and takes the task and the result pointer as parameters.
    // Parameters are kept in the coroutine frame, whereas captures would vanish with the temporary
    // lambda while the coroutine is still suspended.
    auto drive = [](QCoro::Task<SessionMetadataFetchResult> t,
                    std::optional<SessionMetadataFetchResult> *out) -> QCoro::Task<> {
        *out = co_await std::move(t);
    }(std::move(task), &result);
    // Each poll moves the manual time by 250 ms until six seconds have passed, which is beyond the
    // five-second limit. From zero that is at most 24 steps.
    ASSERT_TRUE(test::runUntil([&] {
        if (m_timers->elapsed() < std::chrono::seconds{6})
            m_timers->advance(std::chrono::milliseconds{250});
        return result.has_value();
    }));
    EXPECT_TRUE(std::holds_alternative<SessionMetadataFetchNetwork>(*result));
    EXPECT_TRUE(logged("metadata.json network error (type=receiveTimeout"));
    // The peer still holds the reply, so it is let go before the fixture is torn down.
    m_cloud.releaseHeld();
}

// The document goes through normalised first and decode second. Values are read leniently: a
// duration of 60.9 becomes 60, the unknown status "archived" becomes Pending, and a start of 0 is
// the epoch.
TEST(SessionMetadataDocument, CamelCaseNamesReadAsSnakeCaseAndSnakeCaseWins)
{
    const auto camel = Json::parse(R"({
        "version": 1, "sessionId": "ses_c", "sessionName": "Cup", "date": "2024-03-01T10:00:00Z",
        "sport": "football", "updatedAt": "2024-03-01T12:00:00Z", "recorderId": "rec_1",
        "awayEntity": {"id": "e2", "name": "Away"},
        "videos": [{"id": "v", "cameraName": "Nord", "startedAt": 0, "duration": 60.9,
                    "status": "archived", "hlsUrl": "https://cdn.example.test/v.m3u8"}]
    })");
    const auto read = SessionMetadataDocument::decode(SessionMetadataDocument::normalised(camel));
    ASSERT_TRUE(read) << read.failure().toString();
    EXPECT_EQ(read->sessionId, "ses_c");
    EXPECT_EQ(read->recorderId, "rec_1");
    EXPECT_EQ(read->awayEntity, (SessionMetadataEntityRef{"e2", "Away"}));
    EXPECT_EQ(read->videos[0].cameraName, "Nord");
    EXPECT_EQ(read->videos[0].duration, 60);
    EXPECT_EQ(read->videos[0].status, SessionMetadataVideoStatus::Pending);
    EXPECT_EQ(read->videos[0].startedAt, std::chrono::system_clock::time_point{});

    // The copy already has session_id "ses_1", so it now holds both spellings with different
    // values.
    auto both = Json::parse(snakeDocument);
    both["sessionId"] = "ses_camel";
    EXPECT_EQ(SessionMetadataDocument::decode(SessionMetadataDocument::normalised(both))->sessionId,
              "ses_1");

    // Each pass removes one name from a fresh copy, so a failure shows that this very name is
    // required.
    for (const char *drop : {"version", "videos", "recorder_id", "updated_at"}) {
        SCOPED_TRACE(drop);
        auto partial = Json::parse(snakeDocument);
        partial.erase(drop);
        const auto failed =
            SessionMetadataDocument::decode(SessionMetadataDocument::normalised(partial));
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.failure().kind(), FailureKind::Decoding);
    }
    // An object under videos is refused, not taken as a list of one.
    auto notAList = Json::parse(snakeDocument);
    notAList["videos"] = Json{{"id", "v"}};
    EXPECT_FALSE(SessionMetadataDocument::decode(SessionMetadataDocument::normalised(notAList)));
}

} // namespace
} // namespace zavro
