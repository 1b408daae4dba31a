/*
 * Tests the upstream sources without the server around them, against one fake HTTP peer and a
 * clock moved by hand. The fixture wires the callbacks to plain members: a test sets a flag to
 * change policy and reads failures back from the collected reports. Network traffic is real and
 * needs the event loop, while budgets and rests follow the manual clock. Tests therefore wait for
 * the traffic they expect before they advance the time.
 */
#include "data/services/media_server/v2/v2_upstream_sources.h"

#include "data/services/remote/http_client.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

using ResponsePtr = std::shared_ptr<V2ActiveResponse>;

// The fetching tests hand their own address to get, so the default uri is just a placeholder for
// tests that look at kinds and order.
PlaybackSourceDescriptor source(SourceKind kind, std::string uri = "http://127.0.0.1:1/p.m3u8")
{
    PlaybackSourceDescriptor descriptor;
    descriptor.kind = kind;
    descriptor.manifestUri = std::move(uri);
    return descriptor;
}

// The lifecycle is a parameter because it decides whether the cloud permission applies. The track
// id shows up again in the failure reports.
RegisteredPlaybackTrack upstreamTrack(std::vector<PlaybackSourceDescriptor> sources,
                                      TrackLifecycle lifecycle = TrackLifecycle::Finalized)
{
    RegisteredPlaybackTrack track;
    track.handleId = "h1";
    track.ownerUserId = "owner-1";
    track.accountEpoch = 3;
    track.track.trackId = "t1";
    track.track.lifecycle = lifecycle;
    track.track.sources = std::move(sources);
    return track;
}

// Keeps the order, so comparing the result checks rank as well as membership.
std::vector<SourceKind> kindsOf(const std::vector<PlaybackSourceDescriptor> &sources)
{
    std::vector<SourceKind> kinds;
    for (const auto &s : sources)
        kinds.push_back(s.kind);
    return kinds;
}

/// Runs a task that is not awaited and keeps its result for the test.
template <typename T> struct Started
{
    // Empty until the task returns. For a fetch, a null pointer inside means it ended without a
    // response.
    std::optional<T> result;
    bool done = false;
};

// The task and the shared target both live in this coroutine's frame, so a test that returns early
// leaves no dangling reference. If the task throws, done stays false.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<Started<T>> into)
{
    into->result.emplace(co_await std::move(task));
    into->done = true;
}

class V2Sources : public testing::Test
{
public:
    // The callbacks capture the fixture and read its members when called, so a flag changed in the
    // middle of a test takes effect from the next call.
    V2Sources()
    {
        V2UpstreamCallbacks callbacks;
        callbacks.requestHeaders = [this](PlaybackSourceDescriptor, RegisteredPlaybackTrack, QUrl) {
            return headers(failHeaders);
        };
        callbacks.diagnostics = [this](const V2PlaybackDiagnostic &d) { reports.push_back(d); };
        callbacks.cloudAllowed = [this](const VideoTrack &) { return cloudAllowed; };
        callbacks.sourceEnabled = [this](SourceKind kind) { return !disabled.count(kind); };
        // The last argument builds the present time from a fixed start plus the manual clock.
        // Fetch timers and rest periods thus move together on one advance.
        sources = std::make_unique<V2UpstreamSources>(
            std::make_shared<HttpV2UpstreamClient>(timers), std::move(callbacks), timers,
            [this] { return epoch + timers->elapsed(); });
    }

    // A coroutine, so the failure surfaces where the headers are awaited, as it would from a
    // callback that does real work.
    static QCoro::Task<HttpHeaders> headers(bool fail)
    {
        // The text contains an address with a token in its query, which gives the redaction test
        // something that must disappear.
        if (fail)
            throw std::runtime_error(
                "grant https://cdn.test/a.m3u8?token=abcd1234secret was refused");
        co_return HttpHeaders{{"x-guest-key", "k1"}};
    }

    // For requests that stay open until a test acts. The task begins at once and is stored in
    // tasks, and the returned object is polled for its end. Without a parent token, such a request
    // is ended here by its budgets or by cancelAll.
    std::shared_ptr<Started<ResponsePtr>> startGet(const std::string &path, V2FetchBudgets budgets,
                                                   std::shared_ptr<HttpCancelToken> parent = {})
    {
        auto started = std::make_shared<Started<ResponsePtr>>();
        tasks.push_back(
            keep(sources->get(recorder, url(path), budgets, track, std::move(parent)), started));
        return started;
    }

    QUrl url(const std::string &path) const
    {
        return QUrl(QString::fromStdString(box.baseUrl() + path));
    }

    FakeHttpPeer box;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    // Read once per test, so real time passing during a test does not shorten a rest.
    steady_clock::time_point epoch = steady_clock::now();
    bool cloudAllowed = true;
    bool failHeaders = false;
    std::set<SourceKind> disabled;
    std::vector<V2PlaybackDiagnostic> reports;
    // Declared before track, whose initializer copies it.
    PlaybackSourceDescriptor recorder = source(SourceKind::Recorder);
    RegisteredPlaybackTrack track = upstreamTrack({recorder});
    // Declared after the flags and reports that its callbacks use, so it is destroyed before them.
    std::unique_ptr<V2UpstreamSources> sources;
    std::vector<QCoro::Task<>> tasks;
};

} // namespace

TEST_F(V2Sources, AsksTheEligibleSourcesByRankAndNamesACloudPolicyBlock)
{
    // Listed first in its row although it must come out second, which shows that rank beats the
    // order in the track.
    const auto grantCloud = [] {
        auto s = source(SourceKind::Cloud, "https://cloud.test/v.m3u8");
        s.usesGrant = true;
        return s;
    }();
    struct Case
    {
        const char *name;
        std::vector<PlaybackSourceDescriptor> sources;
        TrackLifecycle lifecycle;
        bool cloudAllowed;
        std::set<SourceKind> disabled;
        std::vector<SourceKind> expected;
        bool blocked;
    };
    // Expected order is box, guest box, cloud, with the local cache left out. A block is reported
    // when a finished track's cloud source is held back by the permission and no other source
    // remains. The last row also ends up empty, but has no cloud source and so is not blocked.
    const Case cases[] = {
        {"the box before a grant-backed cloud",
         {grantCloud, source(SourceKind::Recorder)},
         TrackLifecycle::Finalized,
         true,
         {},
         {SourceKind::Recorder, SourceKind::Cloud},
         false},
        {"the cache is never asked; a guest box sits between box and cloud",
         {source(SourceKind::Cloud), source(SourceKind::Local), source(SourceKind::GuestBox),
          source(SourceKind::Recorder)},
         TrackLifecycle::Finalized,
         true,
         {},
         {SourceKind::Recorder, SourceKind::GuestBox, SourceKind::Cloud},
         false},
        {"box switched off and a finished track on mobile data without permission",
         {source(SourceKind::Recorder), source(SourceKind::Cloud)},
         TrackLifecycle::Finalized,
         false,
         {SourceKind::Recorder},
         {},
         true},
        {"a growing track keeps the cloud whatever the permission",
         {source(SourceKind::Cloud)},
         TrackLifecycle::Growing,
         false,
         {},
         {SourceKind::Cloud},
         false},
        {"no cloud source, no policy block",
         {source(SourceKind::Recorder)},
         TrackLifecycle::Finalized,
         false,
         {SourceKind::Recorder},
         {},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // These members feed the callbacks, so each row sets its policy before asking.
        cloudAllowed = c.cloudAllowed;
        disabled = c.disabled;
        const auto t = upstreamTrack(c.sources, c.lifecycle);
        EXPECT_EQ(kindsOf(sources->orderedSources(t)), c.expected);
        EXPECT_EQ(sources->isCloudPolicyBlocked(t), c.blocked);
    }

    // Sources of one kind keep the track's order.
    const auto t = upstreamTrack({source(SourceKind::Recorder, "http://a.test/1.m3u8"),
                                  source(SourceKind::Recorder, "http://b.test/1.m3u8")});
    // The last row left the recorder switched off; without this, both sources would be filtered
    // out.
    disabled.clear();
    const auto ordered = sources->orderedSources(t);
    ASSERT_EQ(ordered.size(), 2u);
    // With two entries, the first one settles the order.
    EXPECT_EQ(ordered[0].manifestUri, "http://a.test/1.m3u8");
}

TEST(V2SourceBudgets, FollowTheSourceKind)
{
    struct Case
    {
        SourceKind kind;
        bool cloudVodManifest;
        V2FetchBudgets expected;
    };
    // Budgets are listed as head, inactivity and total. The flag shortens only the cloud's head
    // budget, from 8 s to 500 ms. The guest box row sets it too and still gets the box's values.
    const Case cases[] = {
        {SourceKind::Recorder, false, {900ms, 5s, 120s}},
        {SourceKind::GuestBox, true, {900ms, 5s, 120s}},
        {SourceKind::Cloud, false, {8s, 30s, 300s}},
        {SourceKind::Cloud, true, {500ms, 30s, 300s}},
        {SourceKind::Local, false, {0ms, 0ms, 0ms}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(memberName(c.kind)) + (c.cloudVodManifest ? " vod" : ""));
        const auto budgets = V2UpstreamSources::budgetsFor(c.kind, c.cloudVodManifest);
        EXPECT_EQ(budgets.responseHeader, c.expected.responseHeader);
        EXPECT_EQ(budgets.bodyInactivity, c.expected.bodyInactivity);
        EXPECT_EQ(budgets.totalRequest, c.expected.totalRequest);
    }
}

TEST(V2SourceBudgets, AnAttemptNearItsDeadlineGetsNoMoreThanTheTimeLeft)
{
    struct Case
    {
        V2FetchBudgets budgets;
        milliseconds left;
        V2FetchBudgets expected;
    };
    // The head and total budgets are cut to the time left, but not below zero, and the inactivity
    // budget stays as it was. With 10 s left the box keeps its 900 ms for the head, while its
    // total drops from 120 s to 10 s.
    const Case cases[] = {
        // Two seconds before the deadline even the cloud's 8 s head budget shrinks to 2 s.
        {V2UpstreamSources::budgetsFor(SourceKind::Cloud), 2s, {2s, 30s, 2s}},
        {V2UpstreamSources::budgetsFor(SourceKind::Recorder), 10s, {900ms, 5s, 10s}},
        {V2UpstreamSources::budgetsFor(SourceKind::Recorder), -5ms, {0ms, 5s, 0ms}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left.count());
        const auto capped = V2UpstreamSources::cappedTo(c.budgets, c.left);
        EXPECT_EQ(capped.responseHeader, c.expected.responseHeader);
        EXPECT_EQ(capped.bodyInactivity, c.expected.bodyInactivity);
        EXPECT_EQ(capped.totalRequest, c.expected.totalRequest);
    }
}

TEST_F(V2Sources, ABoxSilentPastItsHeadBudgetFailsOnceAndRestsForOneSecond)
{
    box.script("/seg.ts", FakeReply{.hold = true});
    auto started = startGet("/seg.ts", V2UpstreamSources::budgetsFor(SourceKind::Recorder));
    // The request must have reached the box before the clock moves, so that the silence being
    // timed is the box's own.
    ASSERT_TRUE(runUntil([&] { return box.requestCount("/seg.ts") == 1; }));
    EXPECT_EQ(box.requests().front().headers.at("x-guest-key"), "k1");
    // 899 ms must not be enough and 900 ms must be, which pins the limit to the millisecond.
    timers->advance(899ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(started->done);
    timers->advance(1ms);
    ASSERT_TRUE(runUntil([&] { return started->done; }));
    // A timeout comes back as a null response and not as an exception; the reason is in the
    // report.
    EXPECT_EQ(*started->result, nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, "upstream-request-failed");
    EXPECT_EQ(reports[0].source, SourceKind::Recorder);
    EXPECT_EQ(reports[0].trackId, "t1");
    EXPECT_NE(reports[0].error->find("V2FetchTimeout(responseHeader, 0:00:00.900000)"),
              std::string::npos);
    // Giving up must also close the connection, otherwise the silent box would keep it open.
    EXPECT_TRUE(runUntil([&] { return box.abandonedRequests() == 1; }));
    EXPECT_EQ(sources->activeRequests(), 0u);

    EXPECT_TRUE(sources->orderedSources(track).empty());
    // The rest is counted from the failure. After 999 ms the box is still left out, and at 1000 ms
    // it is offered again.
    timers->advance(999ms);
    EXPECT_TRUE(sources->orderedSources(track).empty());
    timers->advance(1ms);
    EXPECT_EQ(sources->orderedSources(track).size(), 1u);
}

TEST_F(V2Sources, AnErrorStatusIsAResponseAndClosingItMidBodyAbortsTheTransfer)
{
    box.script("/busy.ts", FakeReply{.status = 503, .body = "busy"});
    // A 503 still counts as an answer: the caller gets a response to judge, and no failure is
    // reported.
    auto busy = runTask(sources->get(recorder, url("/busy.ts"),
                                     V2UpstreamSources::budgetsFor(SourceKind::Recorder), track));
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->statusCode(), 503);
    // A response counts as active until it is closed, so a caller that keeps one open keeps the
    // count up.
    EXPECT_EQ(sources->activeRequests(), 1u);
    busy->close();
    EXPECT_EQ(sources->activeRequests(), 0u);
    EXPECT_TRUE(reports.empty());

    // Ten bytes of 64 KiB are sent and the rest is held back, so the close below is certain to
    // happen in the middle of the body.
    box.script("/seg.ts", FakeReply{.body = QByteArray(64 * 1024, 's'), .firstBodyBytes = 10});
    auto response = runTask(sources->get(
        recorder, url("/seg.ts"), V2UpstreamSources::budgetsFor(SourceKind::Recorder), track));
    ASSERT_NE(response, nullptr);
    auto reader =
        sources->bodyReader(response, V2UpstreamSources::budgetsFor(SourceKind::Recorder));
    // Reading one piece first proves that the body had started before it is cut off.
    const auto first = runTask(reader.next());
    ASSERT_TRUE(first.ok()) << first.failure().toString();
    EXPECT_FALSE((*first)->isEmpty());
    response->close();
    EXPECT_TRUE(runUntil([&] { return box.abandonedRequests() == 1; }));
    EXPECT_EQ(sources->activeRequests(), 0u);
}

TEST_F(V2Sources, AStalledOrSlowBodyFailsOnItsBudget)
{
    struct Case
    {
        V2FetchBudgets budgets;
        milliseconds advance;
        const char *expected;
    };
    // Each row lets a different limit run out first: 5 s of inactivity against a total of 120 s,
    // then a total of 3 s against 10 s of inactivity.
    const Case cases[] = {
        {{900ms, 5s, 120s}, 5s, "V2FetchTimeout(bodyInactivity, 0:00:05.000000)"},
        {{900ms, 10s, 3s}, 3s, "V2FetchTimeout(totalRequest, 0:00:03.000000)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        box.script("/seg.ts", FakeReply{.body = QByteArray(4096, 's'), .firstBodyBytes = 100});
        auto response = runTask(sources->get(recorder, url("/seg.ts"), c.budgets, track));
        ASSERT_NE(response, nullptr);
        // The first bytes must be here before the reader starts: bytes it reads after the clock
        // has moved re-arm its inactivity timer, and the budget would then never run out.
        ASSERT_TRUE(runUntil([&] { return response->response().body->bytesAvailable() == 100; }));
        // The reader owns its result, so a failed assertion cannot leave it writing into this
        // frame once the test has returned.
        auto body = std::make_shared<std::optional<Result<QByteArray>>>();
        auto reading = [](V2UpstreamSources *s, ResponsePtr r, V2FetchBudgets b,
                          std::shared_ptr<std::optional<Result<QByteArray>>> out) -> QCoro::Task<> {
            out->emplace(co_await s->readComplete(std::move(r), b));
        }(sources.get(), response, c.budgets, body);
        // An empty buffer means that the reader has taken the first 100 bytes and is now waiting
        // for more, which is the stall to be timed.
        ASSERT_TRUE(runUntil([&] { return response->response().body->bytesAvailable() == 0; }));
        QCoreApplication::processEvents();
        // Stops 1 ms short of the limit, for example at 4999 ms of 5 s, to show that the body does
        // not fail early.
        timers->advance(c.advance - 1ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(*body);
        timers->advance(1ms);
        ASSERT_TRUE(runUntil([&] { return body->has_value(); }));
        ASSERT_FALSE((*body)->ok());
        EXPECT_EQ((*body)->failure().message(), c.expected);
        // Ends this row's transfer before the next row scripts the same path again.
        response->close();
        box.releaseBodies();
    }
}

TEST_F(V2Sources, ReadsAWholeBodyAlsoWhenItCameCompressed)
{
    const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n0.ts\n";
    // Both rounds expect the same plain text, so the compression must be undone before the body
    // reaches the caller.
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        box.script("/p.m3u8", FakeReply{.body = playlist, .gzip = gzip});
        const auto budgets = V2UpstreamSources::budgetsFor(SourceKind::Recorder);
        auto response = runTask(sources->get(recorder, url("/p.m3u8"), budgets, track));
        ASSERT_NE(response, nullptr);
        const auto body = runTask(sources->readComplete(response, budgets));
        ASSERT_TRUE(body.ok()) << body.failure().toString();
        EXPECT_EQ(*body, playlist);
    }
}

TEST_F(V2Sources, AParentOrAnAccountChangeCancelsRequestsInFlight)
{
    box.script("/a.ts", FakeReply{.hold = true});
    box.script("/b.ts", FakeReply{.hold = true});
    auto parent = std::make_shared<HttpCancelToken>();
    // The clock stands still in this test, so these budgets cannot run out and each ending comes
    // from a cancellation.
    const auto budgets = V2FetchBudgets{10s, 10s, 60s};
    auto child = startGet("/a.ts", budgets, parent);
    auto other = startGet("/b.ts", budgets);
    // Both must be in flight first, or a cancel would meet a request the box has not seen and the
    // abandoned count would fall short.
    ASSERT_TRUE(runUntil([&] { return box.totalRequests() == 2; }));
    EXPECT_EQ(sources->activeRequests(), 2u);

    parent->cancel();
    ASSERT_TRUE(runUntil([&] { return child->done; }));
    EXPECT_EQ(*child->result, nullptr);
    // The second request has no parent, so cancelling the first one's token must leave it running.
    EXPECT_FALSE(other->done);

    // Reaches the request that has no parent token, as an account change has to stop requests
    // whoever started them.
    sources->cancelAll();
    ASSERT_TRUE(runUntil([&] { return other->done; }));
    EXPECT_EQ(*other->result, nullptr);
    EXPECT_TRUE(runUntil([&] { return box.abandonedRequests() == 2; }));
    EXPECT_EQ(sources->activeRequests(), 0u);
    // Cancelled requests are reported like any other failure, one report each.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].event, "upstream-request-failed");
    // Each failure counts against the box: it rests now.
    EXPECT_TRUE(sources->orderedSources(track).empty());
}

TEST_F(V2Sources, AFailingHeadersCallbackSendsNothingAndItsTextIsRedacted)
{
    failHeaders = true;
    // The headers are awaited before anything is sent, so their failure ends the attempt with a
    // null response and the box sees no request.
    const auto response = runTask(sources->get(
        recorder, url("/seg.ts"), V2UpstreamSources::budgetsFor(SourceKind::Recorder), track));
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(box.totalRequests(), 0);
    ASSERT_EQ(reports.size(), 1u);
    // Fatal when empty, because the next checks dereference it.
    ASSERT_TRUE(reports[0].error);
    EXPECT_EQ(reports[0].error->find("abcd1234secret"), std::string::npos) << *reports[0].error;
    // The rest of the message must survive: dropping the whole text would hide the token too, but
    // would leave nothing to diagnose with.
    EXPECT_NE(reports[0].error->find("was refused"), std::string::npos);
    // The early failure must also give back its place in the count of active requests.
    EXPECT_EQ(sources->activeRequests(), 0u);
}
