/*
 * Checks that a refused session channel is retried on a growing delay until it subscribes, and
 * that unsubscribing ends the retries. A fake HTTP peer answers the auth request, a fake push
 * server refuses or accepts the subscribe frame, and a manual clock drives the delays. The main
 * test waits for the refusal in the log, moves the clock, then counts subscribe frames. Network
 * traffic still runs in real time, so clock steps are followed by turns of the Qt event loop.
 */
#include "data/services/push/session_sync_channel_subscriber.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_push_server.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using test::FakeHttpPeer;
using test::FakePushServer;
using test::runTask;
using test::runUntil;

constexpr const char *kSubscriberAuthPath = "/api/v1/broadcasting/auth";

QCoro::Task<std::string> aToken()
{
    co_return std::string("header.payload.signature");
}

/// Connects its channel on start and disconnects it on stop, as the session engine's does.
class ConnectingListener final : public SyncPushListener
{
public:
    explicit ConnectingListener(std::shared_ptr<ReverbPushChannel> channel)
        : m_channel(std::move(channel))
    {}
    QCoro::Task<> start() override
    {
        // The coroutine frame holds its own reference, so the channel outlives the await even if
        // the listener is destroyed meanwhile.
        auto channel = m_channel;
        co_await channel->connect();
    }
    QCoro::Task<> stop() override
    {
        auto channel = m_channel;
        co_await channel->disconnect();
    }

private:
    std::shared_ptr<ReverbPushChannel> m_channel;
};

// Both arguments are taken by value, so the coroutine owns them and does not depend on the lambda
// that started it.
QCoro::Task<> recordCatchUp(std::shared_ptr<std::vector<std::string>> log, std::string sessionId)
{
    log->push_back(std::move(sessionId));
    co_return;
}

// Compares the whole message, so the attempt number and delay in the text are checked too. The
// history is shared by the process, which is why SetUp() clears it.
bool subscriberLogged(const std::string &text)
{
    for (const auto &record : LogHub::instance().history()) {
        if (record.message == text)
            return true;
    }
    return false;
}

class SessionSyncChannelSubscriberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogHub::instance().clearHistory();
        cloud.scriptJson(kSubscriberAuthPath, 200, R"({"auth":"key:signature"})");
        push.subscribeAnswer = FakePushServer::SubscribeAnswer::refuse;
        PushChannelConfig config;
        config.authEndpoint = cloud.baseUrl() + kSubscriberAuthPath;
        config.host = "127.0.0.1";
        config.port = push.port();
        config.appKey = "0123456789abcdef0123456789abcdef";
        config.tokenProvider = [] { return aToken(); };
        PushChannelSeams seams;
        seams.timers = clock;
        seams.ssl = FakePushServer::clientSsl();
        // Pongs arrive in real time while the test moves virtual time in big steps.
        seams.silenceMargin = 24h;
        factory = std::make_shared<ReverbPushChannelFactory>(config, seams);
        subscriber = std::make_unique<SessionSyncChannelSubscriber>(
            factory,
            [](std::shared_ptr<ReverbPushChannel> channel, std::string) {
                return std::make_shared<ConnectingListener>(std::move(channel));
            },
            confirmations.stream(),
            [log = catchUps](std::string sessionId) { return recordCatchUp(log, sessionId); },
            clock);
    }

    void TearDown() override
    {
        // Runs while the fakes still exist. The event passes after the reset let queued work run
        // before the fixture's members are destroyed.
        runTask(subscriber->unsubscribeFromSession("s1"));
        subscriber.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    std::size_t subscribes() const { return push.framesWithEvent("pusher:subscribe").size(); }

    /// Moves virtual time by `by` and expects no retry before it and one at it.
    void expectRetryAfter(std::chrono::milliseconds by)
    {
        const auto before = subscribes();
        // For 2 s this stops at 1.9 s, where the frame count must be unchanged; the last 100 ms
        // then reach the due time.
        clock->advance(by - 100ms);
        // There is no condition to wait for when nothing should happen, so a fixed number of
        // passes gives an early retry the chance to show.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(subscribes(), before);
        clock->advance(100ms);
        EXPECT_TRUE(runUntil([&] { return subscribes() == before + 1; }));
    }

    FakeHttpPeer cloud;
    FakePushServer push;
    std::shared_ptr<ManualTimerSource> clock = std::make_shared<ManualTimerSource>();
    std::shared_ptr<ReverbPushChannelFactory> factory;
    StreamController<std::string> confirmations;
    std::shared_ptr<std::vector<std::string>> catchUps =
        std::make_shared<std::vector<std::string>>();
    std::unique_ptr<SessionSyncChannelSubscriber> subscriber;
};

TEST_F(SessionSyncChannelSubscriberTest, ARefusedChannelIsRetriedOnTheScheduleUntilItSubscribes)
{
    runTask(subscriber->subscribeToSession("s1"));
    // Subscribing to a held session again adds nothing: one connection is expected below, and a
    // single unsubscribe releases the session at the end.
    runTask(subscriber->subscribeToSession("s1"));
    ASSERT_TRUE(runUntil(
        [&] { return subscriberLogged("session channel s1 refused (403); retry 1 in 2 s"); }));
    EXPECT_EQ(push.connectionCount(), 1);
    EXPECT_EQ(push.connections()[0].target.substr(0, 5), "/app/");
    EXPECT_NE(push.framesWithEvent("pusher:subscribe")[0].find("private-sync.session.s1"),
              std::string::npos);

    // The log line is awaited before each step, so the refusal has been handled before the clock
    // moves.
    expectRetryAfter(2s);
    ASSERT_TRUE(runUntil(
        [&] { return subscriberLogged("session channel s1 refused (403); retry 2 in 5 s"); }));
    expectRetryAfter(5s);
    ASSERT_TRUE(runUntil(
        [&] { return subscriberLogged("session channel s1 refused (403); retry 3 in 10 s"); }));
    expectRetryAfter(10s);
    ASSERT_TRUE(runUntil(
        [&] { return subscriberLogged("session channel s1 refused (403); retry 4 in 30 s"); }));

    // The session's confirmation does not wait out the 30 s.
    const auto before = subscribes();
    // The clock stands still here, so the new frame comes from the confirmation. Exactly one is
    // expected, as "other" is not subscribed. The next refusal counts as retry 5, so a
    // confirmation does not restart the schedule.
    confirmations.add("s1");
    confirmations.add("other");
    ASSERT_TRUE(runUntil([&] { return subscribes() == before + 1; }));
    ASSERT_TRUE(runUntil(
        [&] { return subscriberLogged("session channel s1 refused (403); retry 5 in 60 s"); }));
    EXPECT_TRUE(catchUps->empty());

    push.subscribeAnswer = FakePushServer::SubscribeAnswer::succeed;
    expectRetryAfter(60s);
    ASSERT_TRUE(runUntil([&] { return catchUps->size() == 1; }));
    EXPECT_EQ(catchUps->front(), "s1");
    // The retries went over the same socket; a refused channel does not cause a reconnect.
    EXPECT_EQ(push.connectionCount(), 1);

    // Closing the workspace closes the channel: no retry or ping runs afterwards.
    runTask(subscriber->unsubscribeFromSession("s1"));
    EXPECT_FALSE(subscriber->isHeld("s1"));
    EXPECT_EQ(clock->activeTimers(), 0u);
}

TEST(SessionSyncRetryDelays, FollowTheSchedule)
{
    // Attempts count from zero: attempt 0 gives the 2 s logged as retry 1, attempt 4 gives 60 s,
    // and later ones stay there.
    const std::chrono::seconds expected[] = {2s, 5s, 10s, 30s, 60s, 60s, 60s};
    for (int attempt = 0; attempt < 7; ++attempt)
        EXPECT_EQ(SessionSyncChannelSubscriber::retryDelay(attempt), expected[attempt]) << attempt;
}

} // namespace
} // namespace zavro
