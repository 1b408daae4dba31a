/*
 * Exercises a box connection end to end against an in-process fake box and push server, covering
 * which token goes out, refresh after a 401, the request deadline, disposal, the shared WebSocket
 * and the shape of API requests. The fixture builds options that point at the fake box and count
 * callbacks in its members, and make() turns them into a connection that TearDown disposes. Calls
 * that should simply finish go through runTask; calls that must stay in flight are wrapped in
 * Running and observed with runUntil. Where timing matters a manual clock replaces real timers, so
 * a test first waits for a known state and only then advances the clock.
 */
#include "data/services/remote/box/zavro_box_connection.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_push_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWebSocket>

#include <nlohmann/json.hpp>

#include <set>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The token is taken by value so that it lives in the coroutine frame and not in the callback that
// made it.
QCoro::Task<std::optional<std::string>> tokenNow(std::optional<std::string> token)
{
    co_return token;
}

/// A refresh the test answers when it wants.
struct HeldRefresh
{
    int calls = 0;
    std::shared_ptr<BoxRefreshOutcome> answer;
};

// Counts the call before suspending, so a test that sees calls reach 1 knows the refresh is
// pending. A wait that ends without an answer yields no token, just like a refresh that found
// none.
QCoro::Task<std::optional<std::string>> waitFor(std::shared_ptr<HeldRefresh> held)
{
    ++held->calls;
    auto outcome = held->answer;
    auto waiting = BoxRefreshOutcome::wait(outcome);
    auto answered = co_await std::move(waiting);
    co_return answered ? *answered : std::nullopt;
}

HttpRequest get(std::string path)
{
    HttpRequest request;
    request.url = std::move(path);
    return request;
}

/// Starts a request and leaves it running; the outcome fills in when it ends.
struct Running
{
    // Must stay declared before driver: members are initialised in declaration order, and the
    // constructor hands this pointer to driveTask.
    std::shared_ptr<TaskOutcome<HttpOutcome>> outcome =
        std::make_shared<TaskOutcome<HttpOutcome>>();
    QCoro::Task<> driver;

    Running(ZavroBoxConnection &connection, std::string path)
        : driver(
              zavro::test::detail::driveTask(connection.api().client()->send(get(path)), outcome))
    {}
    // Gives the same "not cancelled" for a call still running, a success and an error of another
    // kind. Comparing the result with an expected message therefore checks the error kind as well
    // as the text.
    std::string cancelMessage() const
    {
        const auto *error = outcome->value ? std::get_if<HttpError>(&*outcome->value) : nullptr;
        if (!error || error->kind != TransportErrorKind::cancel)
            return "not cancelled";
        return error->message.value_or("");
    }
};

class BoxConnectionTest : public testing::Test
{
protected:
    // The callbacks capture the fixture, so a connection built from these options must not call
    // back after the fixture is gone. Loopback counts as local here because the user token would
    // otherwise be withheld from the fake box.
    ZavroBoxConnectionOptions options()
    {
        ZavroBoxConnectionOptions o;
        o.recorderUrl = m_box.baseUrl();
        o.loopbackIsLocalNetwork = true;
        o.onRecordingStatus = [this] { ++m_recordingStatus; };
        o.onRecorderStatus = [this] { ++m_recorderStatus; };
        o.onPullHint = [this] { ++m_pullHints; };
        o.onUnauthorized = [this] { ++m_unauthorized; };
        return o;
    }
    /// Virtual time for the deadline, the refresh and the socket: the device clock follows it.
    void useVirtualTime(ZavroBoxConnectionOptions &o)
    {
        o.timers = m_clock;
        // Wall time is a fixed start plus the manual clock's elapsed time, so advancing by 3 s
        // moves timers and timestamps by the same 3 s. The lambda holds its own reference to the
        // clock.
        o.now = [clock = m_clock] {
            return std::chrono::system_clock::time_point(std::chrono::hours(480000)) +
                   clock->elapsed();
        };
    }
    // Remembers only the newest connection for TearDown, so a test that makes several has to
    // dispose the earlier ones itself. A failed create is recorded as a test failure and returns
    // null.
    std::shared_ptr<ZavroBoxConnection> make(ZavroBoxConnectionOptions o)
    {
        auto created = ZavroBoxConnection::create(std::move(o));
        EXPECT_TRUE(created.ok());
        m_connection = created.ok() ? created.value() : nullptr;
        return m_connection;
    }
    std::string bearerAt(std::size_t index)
    {
        return m_box.peer().requests().at(index).headers.at("authorization");
    }
    void TearDown() override
    {
        // Also runs for connections a test has already disposed, so dispose() has to accept a
        // second call.
        if (m_connection)
            runTask(m_connection->dispose());
    }

    // The box and the clock are declared before the connection, so the fixture releases its
    // connection first and both are still there while that happens.
    FakeBox m_box;
    std::shared_ptr<ManualTimerSource> m_clock = std::make_shared<ManualTimerSource>();
    std::shared_ptr<ZavroBoxConnection> m_connection;
    int m_recordingStatus = 0;
    int m_recorderStatus = 0;
    int m_pullHints = 0;
    int m_unauthorized = 0;
};

} // namespace

TEST_F(BoxConnectionTest, TheBearerIsTheAdminTokenElseTheUserTokenAndLoopbackNeedsTheSeam)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> admin;
        std::optional<std::string> jwt;
        bool loopbackIsLocalNetwork;
        const char *header;
    };
    const Case cases[] = {
        // "Bearer " goes out; the peer's header parser drops the trailing blank.
        {"no token at all", std::nullopt, std::nullopt, true, "Bearer"},
        {"admin over user", "admin-1", "jwt-1", true, "Bearer admin-1"},
        {"user only", std::nullopt, "jwt-1", true, "Bearer jwt-1"},
        // Off the local network the account's token stays home; the box's own admin token
        // goes back to it, or nobody could administer a box reached on loopback.
        {"loopback is not the local network", std::nullopt, "jwt-1", false, "Bearer"},
        {"an admin token on loopback", "admin-1", "jwt-1", false, "Bearer admin-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = options();
        o.adminToken = c.admin;
        o.jwt = c.jwt;
        o.loopbackIsLocalNetwork = c.loopbackIsLocalNetwork;
        auto connection = make(std::move(o));
        // The fake box keeps its requests across the cases, so the size taken here is the index of
        // the next request to arrive.
        const auto before = m_box.peer().requests().size();
        const auto info = runTask(connection->api().getRecorderInfo());
        ASSERT_TRUE(info.ok());
        EXPECT_EQ(info.value().nodeId, m_box.recorderId());
        const auto &request = m_box.peer().requests().at(before);
        EXPECT_EQ(request.target, "/api/info");
        EXPECT_EQ(request.headers.at("authorization"), c.header);
        EXPECT_EQ(request.headers.at("accept"), "application/json");
        EXPECT_EQ(request.headers.count("x-app-time"), 1u);
        // The next make() overwrites the fixture's pointer, so each case ends its own connection.
        runTask(connection->dispose());
    }
}

TEST_F(BoxConnectionTest, BoxUrlsOutsideTheLocalNetworkAreRefused)
{
    // One URL per reason: a host name in place of an address, a public address, a scheme other
    // than HTTP, and credentials in the URL. The last two use the private address accepted below,
    // so only the scheme or the credentials can cause the refusal.
    for (const char *url : {"http://zavro-box.local", "http://8.8.8.8", "ftp://192.168.8.20",
                            "http://user:pw@192.168.8.20"}) {
        SCOPED_TRACE(url);
        auto o = options();
        o.recorderUrl = url;
        EXPECT_FALSE(ZavroBoxConnection::create(std::move(o)).ok());
    }
    auto o = options();
    o.recorderUrl = "http://192.168.8.20:8080";
    EXPECT_TRUE(ZavroBoxConnection::create(std::move(o)).ok());
}

TEST_F(BoxConnectionTest, ARefreshedTokenServesTheRetryAndEveryLaterRequest)
{
    FakeReply unauthorized{401, "Unauthorized"};
    FakeReply ok{200, "OK", {{"content-type", "application/json"}}, "[]"};
    // Request 0 carries "old" and gets the 401, the refresh yields "fresh", and request 1 repeats
    // the call with it. Request 2 is getRecordings, which starts with "fresh" and needs no second
    // refresh.
    m_box.peer().scriptSequence("/api/cameras", {unauthorized, ok});
    auto o = options();
    o.jwt = "old";
    int refreshes = 0;
    o.onTokenRefresh = [&refreshes] {
        ++refreshes;
        return tokenNow("fresh");
    };
    auto connection = make(std::move(o));
    EXPECT_TRUE(runTask(connection->api().getCameras()).ok());
    EXPECT_TRUE(runTask(connection->api().getRecordings()).ok());
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(m_unauthorized, 0);
    EXPECT_EQ(bearerAt(0), "Bearer old");
    EXPECT_EQ(bearerAt(1), "Bearer fresh");
    EXPECT_EQ(bearerAt(2), "Bearer fresh");
    // The refreshed token is used for requests but does not replace the configured one that this
    // accessor reports.
    EXPECT_EQ(connection->bearerToken(), "old");
}

TEST_F(BoxConnectionTest, A401WithoutAWayToRefreshReachesTheCallerAfterOneUnauthorizedCall)
{
    struct Case
    {
        const char *name;
        bool canRefresh;
        std::optional<std::string> refreshed;
        // Attempts that reach the box, the retry included. A missing token after the refresh means
        // no retry, hence 1 request but 1 refresh in the second case.
        int requests;
        int refreshes;
    };
    const Case cases[] = {
        {"no refresh callback", false, std::nullopt, 1, 0},
        {"the refresh yields nothing", true, std::nullopt, 1, 1},
        {"the retry is refused again", true, "fresh", 2, 1},
    };
    FakeReply unauthorized{401, "Unauthorized"};
    // This reply stays in place for every request to the path, so a retry with a fresh token meets
    // a 401 too.
    m_box.peer().script("/api/cameras", unauthorized);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's counter runs on across cases and has to start at zero for each.
        m_unauthorized = 0;
        const auto before = m_box.peer().requestCount("/api/cameras");
        auto o = options();
        int refreshes = 0;
        // Leaving the callback unset differs from a callback that yields nothing: the first gives
        // 0 refreshes, the second 1.
        if (c.canRefresh)
            o.onTokenRefresh = [&refreshes, token = c.refreshed] {
                ++refreshes;
                return tokenNow(token);
            };
        auto connection = make(std::move(o));
        const auto cameras = runTask(connection->api().getCameras());
        ASSERT_FALSE(cameras.ok());
        EXPECT_EQ(cameras.failure().kind(), FailureKind::Unauthorized);
        // Exactly one notification per call, even in the last case where the box answers 401
        // twice.
        EXPECT_EQ(m_unauthorized, 1);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(m_box.peer().requestCount("/api/cameras") - before, c.requests);
        runTask(connection->dispose());
    }
}

TEST_F(BoxConnectionTest, ARefreshSlowerThanTheRestOfTheBudgetEndsTheCallAsExpired)
{
    FakeReply unauthorized{401, "Unauthorized"};
    m_box.peer().script("/api/cameras", unauthorized);
    auto held = std::make_shared<HeldRefresh>();
    held->answer = std::make_shared<BoxRefreshOutcome>();
    auto o = options();
    useVirtualTime(o);
    o.onTokenRefresh = [held] { return waitFor(held); };
    auto connection = make(std::move(o));
    Running call(*connection, "/cameras");
    // The clock may only move once the refresh is pending. Advancing earlier would expire the
    // first attempt instead and give a different message.
    ASSERT_TRUE(runUntil([&] { return held->calls == 1; }));
    // No requestDeadline is set, so this step has to cover the default one.
    m_clock->advance(12s);
    ASSERT_TRUE(runUntil([&] { return call.outcome->done; }));
    EXPECT_EQ(call.cancelMessage(), "recorder request deadline expired during refresh");
    // The token arrives after the call has ended, and the box has still seen only the first
    // attempt.
    held->answer->complete(std::optional<std::string>("late"));
    EXPECT_EQ(m_box.peer().requestCount("/api/cameras"), 1);
}

TEST_F(BoxConnectionTest, TheRetrySharesTheBudgetOfItsFirstAttempt)
{
    FakeReply unauthorized{401, "Unauthorized"};
    // A held reply keeps its request open until releaseHeld(), which lets virtual time pass during
    // an attempt.
    unauthorized.hold = true;
    FakeReply heldOk{200, "OK", {{"content-type", "application/json"}}, "[]"};
    heldOk.hold = true;
    m_box.peer().scriptSequence("/api/cameras", {unauthorized, heldOk});
    auto o = options();
    useVirtualTime(o);
    // Under the client's 5 s connect time-out, which virtual time would fire too.
    o.requestDeadline = 4s;
    o.onTokenRefresh = [] { return tokenNow("fresh"); };
    auto connection = make(std::move(o));
    Running call(*connection, "/cameras");
    ASSERT_TRUE(runUntil([&] { return m_box.peer().requestCount("/api/cameras") == 1; }));
    // Spends 3 s of the 4 s budget on the first attempt, leaving 1 s for the refresh and the
    // retry.
    m_clock->advance(3s);
    m_box.peer().releaseHeld();
    ASSERT_TRUE(runUntil([&] { return m_box.peer().requestCount("/api/cameras") == 2; }));
    EXPECT_FALSE(call.outcome->done);
    // Reaches 4 s in total. A retry with a budget of its own would still have 3 s left here and
    // the call would not end.
    m_clock->advance(1s);
    ASSERT_TRUE(runUntil([&] { return call.outcome->done; }));
    // The text lacks "during refresh" because the budget ran out while the retry was waiting for
    // its reply.
    EXPECT_EQ(call.cancelMessage(), "recorder request deadline expired");
}

TEST_F(BoxConnectionTest, DisposeCancelsTheCallsInFlightAndRefusesLaterOnes)
{
    FakeReply held{200, "OK", {{"content-type", "application/json"}}, "[]"};
    held.hold = true;
    m_box.peer().script("/api/cameras", held);
    auto connection = make(options());
    std::vector<std::unique_ptr<Running>> calls;
    for (int i = 0; i < 3; ++i)
        calls.push_back(std::make_unique<Running>(*connection, "/cameras"));
    // All three requests must have reached the box before disposal; otherwise the test would not
    // cover calls in flight, and the final count of 3 would not hold.
    ASSERT_TRUE(runUntil([&] { return m_box.peer().requestCount("/api/cameras") == 3; }));
    runTask(connection->dispose());
    for (const auto &call : calls) {
        ASSERT_TRUE(runUntil([&] { return call->outcome->done; }));
        EXPECT_EQ(call->cancelMessage(), "box connection generation replaced");
    }
    // A call started after disposal gets its own message, and the unchanged request count shows
    // that it ends without reaching the box.
    Running late(*connection, "/cameras");
    ASSERT_TRUE(runUntil([&] { return late.outcome->done; }));
    EXPECT_EQ(late.cancelMessage(), "box connection disposed");
    EXPECT_EQ(m_box.peer().requestCount("/api/cameras"), 3);
    m_box.peer().releaseHeld();
}

TEST_F(BoxConnectionTest, OneWebSocketCarriesEveryChannelAndSubscribesThemAllAfterAReconnect)
{
    FakePushServer push(FakePushServer::Transport::plain);
    auto o = options();
    // Reconnecting waits on this clock, so the second socket opens only when the test advances it.
    o.timers = m_clock;
    o.webSocketPort = push.port();
    auto connection = make(std::move(o));
    std::vector<ConnectionStatus> statuses;
    auto statusSubscription = connection->connectionStatus().listen(
        [&](const Result<ConnectionStatus> &status) { statuses.push_back(status.value()); });

    runTask(connection->connect());
    connection->subscribeToRecorderChannel();
    // Both subscriptions name the same channel and share one subscribe frame, yet each has its own
    // listener. One voice event therefore raises voiceEvents by 2.
    auto voiceA = connection->subscribeToVoiceChannel("s1");
    auto voiceB = connection->subscribeToVoiceChannel("s1");
    int voiceEvents = 0;
    auto a = voiceA.listen([&](const PushEvent &) { ++voiceEvents; });
    auto b = voiceB.listen([&](const PushEvent &) { ++voiceEvents; });
    // Three subscriptions make two frames: one for "sync" and one for "voice.s1".
    ASSERT_TRUE(runUntil([&] { return push.framesWithEvent("pusher:subscribe").size() == 2; }));
    ASSERT_TRUE(runUntil([&] { return connection->isConnected(); }));
    EXPECT_EQ(push.connections().front().target, "/app/mirto-plaskeen?");
    EXPECT_EQ(statuses, (std::vector{ConnectionStatus::Connecting, ConnectionStatus::Connected}));

    // One socket for the box channel and the voice channel.
    EXPECT_EQ(push.connectionCount(), 1);
    const auto sendOnSync = [&](const std::string &frame) {
        push.sendText(QString::fromStdString(frame));
    };
    // Status events count even when their data is not valid JSON, as here, or absent, as in the
    // next frame.
    sendOnSync(R"({"event":"recorder:status","channel":"sync","data":"not json {"})");
    sendOnSync(R"({"event":"recording:status","channel":"sync"})");
    sendOnSync(R"({"event":"sync:pull-hint","channel":"sync","data":{}})");
    // An event name without a callback must not disturb the frames that follow it.
    sendOnSync(R"({"event":"camera:moved","channel":"sync","data":{}})");
    push.sendText(R"({"event":"signal","channel":"voice.s1","data":{}})");
    // Frames on one socket arrive in order and the voice event was sent last, so the earlier
    // status events have been handled by now and can be checked without waiting.
    ASSERT_TRUE(runUntil([&] { return m_pullHints == 1 && voiceEvents == 2; }));
    EXPECT_EQ(m_recorderStatus, 1);
    EXPECT_EQ(m_recordingStatus, 1);

    push.connections().front().socket->close();
    // The loss must be noticed before the clock moves, or the advance would pass before the
    // reconnect timer is set.
    ASSERT_TRUE(runUntil([&] { return !connection->isConnected(); }));
    m_clock->advance(1s);
    // The count spans both sockets: 2 frames from the first and 2 from the second.
    ASSERT_TRUE(runUntil([&] { return push.framesWithEvent("pusher:subscribe").size() == 4; }));
    ASSERT_TRUE(runUntil([&] { return connection->isConnected(); }));
    EXPECT_EQ(statuses.back(), ConnectionStatus::Connected);
    ASSERT_EQ(push.connectionCount(), 2);
    // A set, because the order in which channels are subscribed again does not matter.
    std::set<std::string> resubscribed;
    for (const auto &frame : push.connections().back().frames) {
        const auto json = nlohmann::json::parse(frame);
        if (json.at("event") == "pusher:subscribe")
            resubscribed.insert(json.at("data").at("channel").get<std::string>());
    }
    EXPECT_EQ(resubscribed, (std::set<std::string>{"sync", "voice.s1"}));
    // Events of both channels arrive over the new socket.
    push.sendText(R"({"event":"signal","channel":"voice.s1","data":{}})");
    sendOnSync(R"({"event":"recorder:status","channel":"sync"})");
    // The totals go from 2 to 4 and from 1 to 2 without any new listen() call, so the existing
    // streams outlive the socket they began on.
    ASSERT_TRUE(runUntil([&] { return voiceEvents == 4 && m_recorderStatus == 2; }));

    runTask(connection->dispose());
    // Disposal unsubscribes both channels, and the connection count below shows that it opens no
    // third socket.
    EXPECT_TRUE(runUntil([&] { return push.framesWithEvent("pusher:unsubscribe").size() == 2; }));
    EXPECT_FALSE(connection->isConnected());
    EXPECT_EQ(push.connectionCount(), 2);
}

TEST_F(BoxConnectionTest, TheApiSendsTheBoxsBodiesAndHeadersAndRefusesBadIds)
{
    m_box.peer().scriptJson("/api/cameras/3/recording/start", 200, "");
    m_box.peer().scriptJson("/api/voice/channels/c1/heartbeat", 200, "");
    m_box.peer().scriptJson("/api/voice/channels/c1/join", 200, R"({"member_token":"m"})");
    // A 200 with an empty body is a decoding failure for a list, while the same empty body is a
    // success for startRecording and voiceHeartbeat.
    m_box.peer().script("/api/recordings", FakeReply{200, "OK"});
    auto connection = make(options());
    auto &api = connection->api();

    ASSERT_TRUE(runTask(api.startRecording(3, RecordingData{})).ok());
    // Unset fields go out as explicit nulls and are not left out. The comparison is on raw text,
    // so key order counts as well.
    EXPECT_EQ(m_box.peer().requests().back().body, R"({"session_id":null,"entity_id":null})");
    ASSERT_TRUE(runTask(api.voiceHeartbeat("c1", std::nullopt)).ok());
    // Without a member token the header is missing altogether, not sent empty.
    EXPECT_EQ(m_box.peer().requests().back().headers.count("x-voice-member-token"), 0u);
    const auto joined = runTask(api.joinVoiceChannel("c1", true, "member-1", "Coach"));
    ASSERT_TRUE(joined.ok());
    EXPECT_EQ(joined.value().at("member_token"), "m");
    EXPECT_EQ(m_box.peer().requests().back().headers.at("x-voice-member-token"), "member-1");
    EXPECT_EQ(m_box.peer().requests().back().body, R"({"name":"Coach","listenOnly":true})");

    const auto empty = runTask(api.getRecordings());
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.failure().kind(), FailureKind::Decoding);
    const auto requestsBefore = m_box.peer().totalRequests();
    // Each id would alter the request path: a parent step, an extra segment, or no segment at all.
    // Validation fails before anything is sent, so the request total stays the same.
    for (const char *id : {"../admin", "a/b", ""}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(runTask(api.stopRecording(id)).failure().kind(), FailureKind::Validation);
    }
    EXPECT_EQ(m_box.peer().totalRequests(), requestsBefore);
}
