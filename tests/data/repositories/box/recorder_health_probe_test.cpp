/*
 * Checks how a recorder's health answer is parsed, how the HTTP probe fetches it, and which URLs
 * count as numeric or direct. The parser tests feed JSON text straight in, while the probe tests
 * run real requests against a FakeBox on loopback and read the health, the stage reached and the
 * error from the outcome. The parser has three results that must be kept apart: a box, a valid
 * answer that names no box, and a failure. The last table compares numericUrl() with the stricter
 * numericPeerUrl().
 */
#include "data/repositories/box/recorder_health_probe.h"

#include "core/async/timer_source.h"
#include "data/repositories/box/numeric_url.h"
#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Returns nothing both for a failed parse and for a valid answer without a box; parseFails() tells
// the two apart.
std::optional<RecorderHealth> parseHealth(const std::string &body)
{
    auto parsed = parseRecorderHealth(QByteArray::fromStdString(body), "http://box.local", {});
    return parsed.ok() ? parsed.value() : std::nullopt;
}

bool parseFails(const std::string &body)
{
    return !parseRecorderHealth(QByteArray::fromStdString(body), "http://box.local", {}).ok();
}

/// A body of exactly `bytes` bytes that parses as a health answer, padded in its name.
QByteArray healthOfSize(std::size_t bytes)
{
    const std::string head = R"({"recorderId":"box-1","name":")";
    const std::string tail = R"("})";
    // `bytes` must be at least the 32 characters of head and tail, or the unsigned subtraction
    // wraps around. For 65536 bytes the name consists of 65504 letters.
    return QByteArray::fromStdString(head + std::string(bytes - head.size() - tail.size(), 'x') +
                                     tail);
}

HealthProbeOutcome probe(const std::string &baseUrl)
{
    RecorderHealthProbe prober(qtTimerSource());
    // The outer limit is twice the probe's own 5 s, so a stalled probe ends with its own outcome
    // before the test helper gives up.
    return runTask(prober.probe(baseUrl, 5s), 10s);
}

} // namespace

TEST(RecorderHealth, FieldsAreReadWithTheirFallbacksAndTypesAreChecked)
{
    // Uses the snake_case spellings, with `node_id` supplying the recorder id. The empty string
    // and the number in the organisation list are skipped without failing the parse.
    const auto full = parseHealth(R"({"node_id":"box-1","mode":"pro","needs_setup":false,
        "version":"1.2","name":"Halle","entities":[{"id":"t1","name":"U17","short_name":"U"}],
        "authorized_org_ids":["", 7, "org-1"],"storage":{"is_paired":true},
        "protocol_version":2})");
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->recorderId, "box-1");
    EXPECT_EQ(full->mode, RecorderMode::Pro);
    EXPECT_FALSE(full->needsSetup);
    EXPECT_EQ(full->version, "1.2");
    EXPECT_EQ(full->entities, (std::vector<RecorderEntityInfo>{{"t1", "U17", "U"}}));
    EXPECT_EQ(full->authorizedOrgIds, std::vector<std::string>{"org-1"});
    EXPECT_TRUE(full->isPaired);
    EXPECT_EQ(full->protocolVersion, 2);

    // Values that are tolerated: "PRO" does not match "pro" and falls back to Community, a missing
    // setup flag reads as true, a protocol version given as text is dropped, and a storage entry
    // that is no object means not paired.
    const auto sparse = parseHealth(R"({"recorderId":"box-1","mode":"PRO","protocol_version":"2",
        "storage":"paired"})");
    ASSERT_TRUE(sparse.has_value());
    EXPECT_EQ(sparse->mode, RecorderMode::Community);
    EXPECT_TRUE(sparse->needsSetup);
    EXPECT_EQ(sparse->protocolVersion, std::nullopt);
    EXPECT_FALSE(sparse->isPaired);

    // Here a wrong type fails the whole answer. The line is fine: `storage` as a string is
    // accepted above, but an object whose `is_paired` is a string is not.
    for (const char *bad : {R"({"recorderId":"box-1","storage":{"is_paired":"yes"}})",
                            R"({"recorderId":"box-1","needsSetup":"false"})",
                            R"({"recorderId":"box-1","entities":{"id":"t1"}})",
                            R"({"recorderId":"box-1","name":3})", R"(["box-1"])", "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(parseFails(bad));
    }
}

TEST(RecorderHealth, AnIdOutsideTheNodeIdPatternMeansNoBox)
{
    const std::string control = std::string("box") + char(1);
    const std::string cases[] = {"",      "../x", "a%",    std::string(129, 'a'),
                                 control, "-box", "box 1", "box/1"};
    for (const auto &id : cases) {
        SCOPED_TRACE(id);
        const auto body = ordered_json{{"recorderId", id}}.dump();
        // A bad id is not a parse error: the body must parse and yield no box. Checking this first
        // keeps a broken test body from passing as a rejected id.
        ASSERT_FALSE(parseFails(body));
        EXPECT_FALSE(parseHealth(body).has_value());
    }
    // 128 characters is the longest id accepted; the list above holds the 129-character one.
    EXPECT_TRUE(
        parseHealth(ordered_json{{"recorderId", std::string(128, 'a')}}.dump()).has_value());
    EXPECT_FALSE(parseHealth(R"({"name":"no id"})").has_value());
}

TEST(RecorderHealthProbe, BodyLimitHoldsForDeclaredAndStreamedAnswers)
{
    struct Case
    {
        const char *name;
        std::size_t bytes;
        bool chunked;
        bool found;
    };
    // The limit of 65536 bytes is inclusive. Both ways of sending are tried because a streamed
    // answer announces no total length, so its size shows only while it is being read.
    const Case cases[] = {
        {"declared 65536", 65536, false, true},
        {"declared 65537", 65537, false, false},
        {"streamed 65536", 65536, true, true},
        {"streamed 65537", 65537, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBox box;
        FakeReply reply;
        // The body is valid health JSON at every size, so a missing result can come only from the
        // limit.
        reply.body = healthOfSize(c.bytes);
        reply.chunked = c.chunked;
        box.answerHealth(reply);
        const auto outcome = probe(box.baseUrl());
        EXPECT_EQ(outcome.health.has_value(), c.found);
        if (!c.found) {
            EXPECT_EQ(outcome.stage, "body");
            EXPECT_EQ(outcome.error,
                      std::optional<std::string>("health response body exceeds limit"));
        }
    }
}

TEST(RecorderHealthProbe, FindsTheFakeBoxWithoutCredentialsAndTakesNoRedirect)
{
    FakeBox box;
    const auto found = probe(box.baseUrl());
    ASSERT_TRUE(found.health.has_value());
    EXPECT_EQ(found.health->recorderId, box.recorderId());
    EXPECT_EQ(found.health->recorderBaseUrl, box.baseUrl());
    // Qt reports no peer address; the probed loopback URL is numeric, so it is the direct URL.
    EXPECT_EQ(found.health->directUrl, numericUrl(box.baseUrl()));
    ASSERT_EQ(box.peer().requests().size(), 1u);
    const auto &headers = box.peer().requests().front().headers;
    EXPECT_EQ(headers.count("authorization"), 0u);
    EXPECT_EQ(headers.count("cookie"), 0u);

    // A second working box is the redirect target, so a followed redirect would find a box and
    // show up in its request count.
    FakeBox elsewhere("box-elsewhere");
    FakeReply redirect;
    redirect.status = 302;
    redirect.headers = {{"location", elsewhere.baseUrl() + "/api/health"}};
    box.answerHealth(redirect);
    const auto redirected = probe(box.baseUrl());
    EXPECT_FALSE(redirected.health.has_value());
    EXPECT_EQ(elsewhere.peer().totalRequests(), 0);
}

TEST(RecorderHealthProbe, RefusalsStatusesAndTimeOutsGiveNoHealthWithTheirStage)
{
    FakeBox box;
    FakeReply missing;
    missing.status = 503;
    box.answerHealth(missing);
    EXPECT_FALSE(probe(box.baseUrl()).health.has_value());

    FakeReply held;
    held.hold = true;
    box.answerHealth(held);
    // With a manual clock the 3 s limit cannot run out by itself; it expires when the test
    // advances the timers.
    auto timers = std::make_shared<ManualTimerSource>();
    RecorderHealthProbe prober(timers);
    auto task = prober.probe(box.baseUrl(), 3s);
    // The 503 probe above was the first request, so a count of two means that the held one has
    // arrived. Only then is the clock moved.
    runUntil([&] { return box.peer().totalRequests() >= 2; }, 5s);
    timers->advance(3s);
    const auto timedOut = runTask(std::move(task), 5s);
    EXPECT_FALSE(timedOut.health.has_value());
    // Qt reports the sent request from its network thread, so under load the time-out may come
    // first; either way the probe never got to the body.
    EXPECT_TRUE(timedOut.stage == "headers" || timedOut.stage == "connect") << timedOut.stage;
    EXPECT_TRUE(timedOut.error.has_value());

    quint16 closedPort = 0;
    {
        // Borrows a port number and gives it up at the end of the scope, so the next probe meets
        // an address where nothing listens.
        FakeHttpPeer gone;
        closedPort = gone.port();
    }
    const auto refused = probe("http://127.0.0.1:" + std::to_string(closedPort));
    EXPECT_FALSE(refused.health.has_value());
    EXPECT_EQ(refused.stage, "connect");
}

TEST(NumericUrl, OnlyHttpUrlsWithAddressLiteralsAreNumericAndOnlyReachableOnesAreDirect)
{
    struct Case
    {
        const char *url;
        bool numeric;
        bool direct;
    };
    // Numeric asks for http or https with an address literal. Direct also rules out loopback,
    // unspecified and multicast addresses, while the link-local fe80::1 still qualifies.
    const Case cases[] = {
        {"http://192.168.8.20:8080", true, true},
        {"https://[fe80::1]", true, true},
        {"http://box.local", false, false},
        {"ftp://192.168.8.20", false, false},
        {"", false, false},
        {"http://127.0.0.1:9", true, false},
        {"http://0.0.0.0", true, false},
        {"http://239.1.2.3", true, false},
        {"http://[ff02::fb]", true, false},
        {"http://[::1]", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(numericUrl(c.url).has_value(), c.numeric);
        EXPECT_EQ(numericPeerUrl(c.url).has_value(), c.direct);
    }
}
