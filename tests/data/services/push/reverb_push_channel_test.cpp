#include "data/services/push/reverb_push_channel.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "data/services/remote/http_client.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_push_server.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using test::FakeHttpPeer;
using test::FakePushServer;
using test::runTask;
using test::runUntil;

constexpr const char *kAuthPath = "/api/v1/broadcasting/auth";
constexpr const char *kToken = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI3In0.c2lnbmF0dXJlLXNlY3JldA";

QCoro::Task<std::string> reverbTokenOf(std::string token)
{
    co_return token;
}

std::vector<std::string> logMessages()
{
    std::vector<std::string> out;
    for (const auto &record : LogHub::instance().history())
        out.push_back(record.message);
    return out;
}

bool reverbLogged(const std::string &text)
{
    for (const auto &message : logMessages()) {
        if (message.find(text) != std::string::npos)
            return true;
    }
    return false;
}

/// A channel wired to a fake push server over TLS, a fake cloud API and a virtual clock.
class ReverbPushChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogHub::instance().clearHistory();
        cloud.scriptJson(kAuthPath, 200, R"({"auth":"key:signature","extra":1})");
    }

    void TearDown() override
    {
        for (auto &channel : channels)
            runTask(channel->disconnect());
        channels.clear();
        // Let the released sockets go before the servers do.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<ReverbPushChannel> makeChannel(std::string token = kToken,
                                                   std::optional<int> port = std::nullopt,
                                                   bool trustTestCertificate = true)
    {
        PushChannelConfig config;
        config.authEndpoint = cloud.baseUrl() + kAuthPath;
        config.channelName = "private-user.7";
        config.host = "127.0.0.1";
        config.port = port ? *port : push.port();
        config.appKey = "0123456789abcdef0123456789abcdef";
        config.tokenProvider = [token] { return reverbTokenOf(token); };
        PushChannelSeams seams;
        seams.timers = clock;
        if (trustTestCertificate)
            seams.ssl = FakePushServer::clientSsl();
        seams.seed = 7;
        seams.silenceMargin = silenceMargin;
        auto channel = ReverbPushChannel::create(std::move(config), seams);
        channels.push_back(channel);
        return channel;
    }

    void connectAndSubscribe(ReverbPushChannel &channel)
    {
        runTask(channel.connect());
        ASSERT_TRUE(runUntil([&] { return channel.isSubscribed(); }));
    }

    FakeHttpPeer cloud;
    FakePushServer push;
    std::shared_ptr<ManualTimerSource> clock = std::make_shared<ManualTimerSource>();
    std::vector<std::shared_ptr<ReverbPushChannel>> channels;
    std::chrono::milliseconds silenceMargin = 10s;
};

TEST_F(ReverbPushChannelTest, ConnectsAuthorisesWithTheFormAndSubscribes)
{
    auto channel = makeChannel();
    std::vector<PushChannelAuthorization> outcomes;
    auto sub = channel->authorizations().listen([&](const auto &o) { outcomes.push_back(o); });
    runTask(channel->connect());
    runTask(channel->connect());
    ASSERT_TRUE(runUntil([&] { return !push.framesWithEvent("pusher:subscribe").empty(); }));
    ASSERT_TRUE(runUntil([&] { return !outcomes.empty(); }));

    ASSERT_EQ(push.connectionCount(), 1);
    EXPECT_EQ(
        push.connections()[0].target,
        "/app/0123456789abcdef0123456789abcdef?protocol=7&client=zavro-desktop&version=1.0.0");

    ASSERT_EQ(cloud.requestCount(kAuthPath), 1);
    const auto &request = cloud.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("authorization"), std::string("Bearer ") + kToken);
    EXPECT_EQ(request.headers.at("accept"), "application/json");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body.toStdString(), "socket_id=1.1000&channel_name=private-user.7");

    EXPECT_EQ(
        push.framesWithEvent("pusher:subscribe"),
        std::vector<std::string>{
            R"({"event":"pusher:subscribe","data":{"channel":"private-user.7","auth":"key:signature"}})"});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<PushChannelSubscribed>(outcomes[0]));
    EXPECT_TRUE(channel->isSubscribed());
    EXPECT_TRUE(reverbLogged("reverb subscribed to private-user.7"));

    // The access token is a secret: no log line carries it, nor its signature part.
    for (const auto &message : logMessages())
        EXPECT_EQ(message.find("c2lnbmF0dXJl"), std::string::npos) << message;
}

TEST_F(ReverbPushChannelTest, EventsCarryTheirDataWhetherObjectOrStringOfJson)
{
    auto channel = makeChannel();
    std::vector<PushEvent> events;
    auto sub = channel->events().listen([&](const PushEvent &e) { events.push_back(e); });
    connectAndSubscribe(*channel);

    struct Case
    {
        const char *frame;
        const char *name;
        const char *data;
    };
    const Case cases[] = {
        {R"({"event":"sync.changed","channel":"x","data":"{\"a\":1}"})", "sync.changed",
         R"({"a":1})"},
        {R"({"event":"sync.changed","data":{"b":[1,2]}})", "sync.changed", R"({"b":[1,2]})"},
        {R"({"event":"sync.nodata"})", "sync.nodata", "{}"},
        {R"({"event":"sync.list","data":"[1,2]"})", "sync.list", "{}"},
        {R"({"event":"sync.broken","data":"not json"})", "sync.broken", "{}"},
    };
    for (const auto &c : cases)
        push.sendText(QString::fromUtf8(c.frame));
    // Dropped: not JSON, not an object, no string event, a pong.
    push.sendText(QStringLiteral("{oops"));
    push.sendText(QStringLiteral("[1]"));
    push.sendText(QStringLiteral(R"({"event":5,"data":{}})"));
    push.sendText(QStringLiteral(R"({"event":"pusher:pong","data":{}})"));
    push.sendText(QStringLiteral(R"({"event":"sync.last","data":{}})"));
    ASSERT_TRUE(runUntil([&] { return events.size() == std::size(cases) + 1; }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(events[i].name, cases[i].name) << cases[i].frame;
        EXPECT_EQ(events[i].data.dump(), cases[i].data) << cases[i].frame;
    }
    EXPECT_TRUE(reverbLogged("reverb data parse failed"));
    EXPECT_TRUE(reverbLogged("reverb frame parse failed"));
}

TEST_F(ReverbPushChannelTest, AnswersServerPingsWithPong)
{
    auto channel = makeChannel();
    connectAndSubscribe(*channel);
    push.sendText(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
    ASSERT_TRUE(runUntil([&] { return !push.framesWithEvent("pusher:pong").empty(); }));
    EXPECT_EQ(push.framesWithEvent("pusher:pong").front(), R"({"event":"pusher:pong","data":{}})");
}

TEST_F(ReverbPushChannelTest, PingsEveryActivityTimeoutLessFiveWithinTenAndOneHundredTwenty)
{
    struct Case
    {
        std::optional<int> activity;
        std::chrono::seconds period;
    };
    const Case cases[] = {{30, 25s}, {std::nullopt, 25s}, {12, 10s}, {500, 120s}, {120, 115s}};
    // The pongs come back in real time while the test moves virtual time in big steps: the
    // silence watch is not what this test is about.
    silenceMargin = 24h;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.activity ? std::to_string(*c.activity) : "none");
        push.activityTimeout = c.activity;
        auto channel = makeChannel();
        connectAndSubscribe(*channel);
        const auto before = push.framesWithEvent("pusher:ping").size();
        clock->advance(c.period - 1s);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(push.framesWithEvent("pusher:ping").size(), before);
        clock->advance(1s);
        ASSERT_TRUE(
            runUntil([&] { return push.framesWithEvent("pusher:ping").size() == before + 1; }));
        clock->advance(c.period);
        ASSERT_TRUE(
            runUntil([&] { return push.framesWithEvent("pusher:ping").size() == before + 2; }));
        EXPECT_EQ(push.framesWithEvent("pusher:ping").back(),
                  R"({"event":"pusher:ping","data":{}})");
        runTask(channel->disconnect());
    }
}

// The delay of the last "reverb reconnect in <ms> ms (attempt <n>)" line.
std::optional<std::pair<long, int>> lastReconnect()
{
    static const std::regex pattern(R"(reverb reconnect in (\d+) ms \(attempt (\d+)\))");
    std::optional<std::pair<long, int>> out;
    for (const auto &message : logMessages()) {
        std::smatch match;
        if (std::regex_search(message, match, pattern))
            out = std::make_pair(std::stol(match[1]), std::stoi(match[2]));
    }
    return out;
}

TEST_F(ReverbPushChannelTest, BacksOffWithinTheRangesAndAGreetingStartsOver)
{
    // A port nobody listens on: every attempt is refused at once.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int closedPort = probe.serverPort();
    probe.close();
    auto channel = makeChannel(kToken, closedPort);
    runTask(channel->connect());
    const std::pair<long, long> ranges[] = {{2000, 4000},   {4000, 8000},   {8000, 16000},
                                            {16000, 32000}, {30000, 60000}, {30000, 60000}};
    for (int attempt = 1; attempt <= static_cast<int>(std::size(ranges)); ++attempt) {
        ASSERT_TRUE(runUntil([&] { return channel->attempt() == attempt; })) << attempt;
        const auto reconnect = lastReconnect();
        ASSERT_TRUE(reconnect);
        EXPECT_EQ(reconnect->second, attempt);
        EXPECT_GE(reconnect->first, ranges[attempt - 1].first) << attempt;
        EXPECT_LE(reconnect->first, ranges[attempt - 1].second) << attempt;
        EXPECT_EQ(clock->activeTimers(), 1u);
        clock->advance(std::chrono::milliseconds(reconnect->first));
    }
    EXPECT_TRUE(reverbLogged("reverb socket connect failed (still failing)"));
}

TEST_F(ReverbPushChannelTest, TheTestCertificateIsTrustedOnlyWhereATestHandsItIn)
{
    auto channel = makeChannel(kToken, std::nullopt, false);
    runTask(channel->connect());
    ASSERT_TRUE(runUntil([&] { return channel->attempt() == 1; }));
    EXPECT_EQ(push.connectionCount(), 0);
    EXPECT_EQ(cloud.totalRequests(), 0);
}

TEST_F(ReverbPushChannelTest, AServerCloseReconnectsAndTheGreetingResetsTheBackOff)
{
    auto channel = makeChannel();
    connectAndSubscribe(*channel);
    for (int round = 0; round < 3; ++round) {
        push.closeLatest(4200);
        ASSERT_TRUE(runUntil([&] { return channel->attempt() == 1; }));
        const auto reconnect = lastReconnect();
        ASSERT_TRUE(reconnect);
        EXPECT_GE(reconnect->first, 2000);
        EXPECT_LE(reconnect->first, 4000);
        clock->advance(4s);
        ASSERT_TRUE(runUntil([&] { return channel->isSubscribed(); }));
        EXPECT_EQ(channel->attempt(), 0);
    }
    EXPECT_EQ(push.connectionCount(), 4);
    EXPECT_TRUE(reverbLogged("reverb socket closed (code=4200)"));
    EXPECT_EQ(cloud.requestCount(kAuthPath), 4);
}

TEST_F(ReverbPushChannelTest, ASilentConnectionIsDroppedAndOpenedAgain)
{
    push.answerPings = false;
    auto channel = makeChannel();
    connectAndSubscribe(*channel);
    // The ping at 25 s gets no pong; past the activity time-out and its margin the connection
    // counts as dead, though the socket itself reports nothing.
    clock->advance(39s);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(channel->attempt(), 0);
    EXPECT_EQ(push.framesWithEvent("pusher:ping").size(), 1u);
    clock->advance(1s);
    EXPECT_EQ(channel->attempt(), 1);
    EXPECT_TRUE(reverbLogged("reverb connection silent for 40 s; reconnecting"));
    clock->advance(4s);
    ASSERT_TRUE(runUntil([&] { return push.connectionCount() == 2 && channel->isSubscribed(); }));
}

TEST_F(ReverbPushChannelTest, AConnectionThatNeverGreetsIsDroppedToo)
{
    push.greet = false;
    auto channel = makeChannel();
    runTask(channel->connect());
    ASSERT_TRUE(runUntil([&] { return push.connectionCount() == 1; }));
    clock->advance(40s);
    EXPECT_EQ(channel->attempt(), 1);
    push.greet = true;
    clock->advance(4s);
    ASSERT_TRUE(runUntil([&] { return channel->isSubscribed(); }));
    EXPECT_TRUE(push.framesWithEvent("pusher:subscribe").size() == 1);
}

TEST_F(ReverbPushChannelTest, AnAuthorisationAnswerForAReplacedSocketIsNotUsed)
{
    test::FakeReply stale;
    stale.body = R"({"auth":"key:stale"})";
    stale.headers = {{"content-type", "application/json"}};
    stale.hold = true;
    test::FakeReply fresh;
    fresh.body = R"({"auth":"key:fresh"})";
    fresh.headers = {{"content-type", "application/json"}};
    cloud.scriptSequence(kAuthPath, {stale, fresh});

    auto channel = makeChannel();
    runTask(channel->connect());
    ASSERT_TRUE(runUntil([&] { return cloud.requestCount(kAuthPath) == 1; }));
    push.closeLatest();
    ASSERT_TRUE(runUntil([&] { return channel->attempt() == 1; }));
    clock->advance(4s);
    ASSERT_TRUE(runUntil([&] { return push.connectionCount() == 2; }));
    ASSERT_TRUE(runUntil([&] { return channel->attempt() == 0; }));
    cloud.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return channel->isSubscribed(); }));

    const auto subscribes = push.framesWithEvent("pusher:subscribe");
    ASSERT_EQ(subscribes.size(), 1u);
    EXPECT_NE(subscribes[0].find("key:fresh"), std::string::npos);
    EXPECT_TRUE(push.connections()[0].frames.empty());
    EXPECT_EQ(cloud.requests().back().body.toStdString(),
              "socket_id=2.1001&channel_name=private-user.7");
}

TEST_F(ReverbPushChannelTest, RefusalsReportTheirStatus)
{
    struct Case
    {
        const char *name;
        int authStatus;
        FakePushServer::SubscribeAnswer answer;
        int refuseStatus;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"server refuses with status", 200, FakePushServer::SubscribeAnswer::refuse, 403, 403},
        {"server refuses without status", 200, FakePushServer::SubscribeAnswer::refuse, 0,
         std::nullopt},
        {"cloud refuses", 403, FakePushServer::SubscribeAnswer::succeed, 0, 403},
        {"cloud fails", 500, FakePushServer::SubscribeAnswer::succeed, 0, 500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cloud.scriptJson(kAuthPath, c.authStatus, R"({"auth":"key:signature"})");
        push.subscribeAnswer = c.answer;
        push.refuseStatus = c.refuseStatus;
        auto channel = makeChannel();
        std::vector<PushChannelAuthorization> outcomes;
        auto sub = channel->authorizations().listen([&](const auto &o) { outcomes.push_back(o); });
        runTask(channel->connect());
        ASSERT_TRUE(runUntil([&] { return !outcomes.empty(); }));
        const auto *failed = std::get_if<PushChannelAuthorizationFailed>(&outcomes[0]);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->status, c.expected);
        EXPECT_FALSE(channel->isSubscribed());

        // A retry on the same connection subscribes once the refusal is lifted.
        cloud.scriptJson(kAuthPath, 200, R"({"auth":"key:signature"})");
        push.subscribeAnswer = FakePushServer::SubscribeAnswer::succeed;
        runTask(channel->reauthorize());
        ASSERT_TRUE(runUntil([&] { return channel->isSubscribed(); }));
        runTask(channel->disconnect());
    }
    EXPECT_TRUE(reverbLogged("reverb authorizer refused private-user.7 (403)"));
    EXPECT_TRUE(reverbLogged("reverb subscription to private-user.7 refused: 403"));
}

TEST_F(ReverbPushChannelTest, WithoutATokenNothingIsRequestedOrReported)
{
    auto channel = makeChannel("");
    std::vector<PushChannelAuthorization> outcomes;
    auto sub = channel->authorizations().listen([&](const auto &o) { outcomes.push_back(o); });
    runTask(channel->connect());
    ASSERT_TRUE(runUntil([&] {
        return reverbLogged("reverb authorizer skipped: no JWT available (channel=private-user.7)");
    }));
    EXPECT_EQ(cloud.totalRequests(), 0);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(ReverbPushChannelTest, DisconnectClosesTheStreamsAndNothingRunsAfterwards)
{
    auto channel = makeChannel();
    bool eventsDone = false;
    bool authDone = false;
    auto a = channel->events().listen([](const auto &) {}, {}, [&] { eventsDone = true; });
    auto b = channel->authorizations().listen([](const auto &) {}, {}, [&] { authDone = true; });
    connectAndSubscribe(*channel);
    runTask(channel->disconnect());
    EXPECT_TRUE(eventsDone);
    EXPECT_TRUE(authDone);
    EXPECT_EQ(clock->activeTimers(), 0u);
    runTask(channel->connect());
    clock->advance(300s);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(push.connectionCount(), 1);
    EXPECT_TRUE(push.framesWithEvent("pusher:ping").empty());
}

TEST_F(ReverbPushChannelTest, AFloodIsHandledWithinItsBudgetAndLeavesTheLoopAnswering)
{
    auto channel = makeChannel();
    std::vector<PushEvent> events;
    auto sub = channel->events().listen([&](const PushEvent &e) { events.push_back(e); });
    connectAndSubscribe(*channel);
    // The greeting and the confirmation opened a frame window: the flood starts a fresh one.
    clock->advance(ReverbPushChannel::frameWindow);
    LogHub::instance().clearHistory();

    // Every other frame carries data that is no JSON, each would be a warning; the last one is
    // an event whose data is.
    constexpr int total = 10'000;
    const auto frame = [](int i) {
        const auto data = i % 2 == 1 && i != total - 1
                              ? std::string("not json, frame ") + std::to_string(i)
                              : R"({\"n\":)" + std::to_string(i) + "}";
        return QString::fromStdString(R"({"event":"sync.changed","channel":"private-user.7",)"
                                      R"("data":")" +
                                      data + R"("})");
    };
    int sent = 0;
    const auto burst = [&] {
        for (int i = 0; i < 1'000 && sent < total; ++i)
            push.sendText(frame(sent++));
    };
    burst();
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, burst);
    flood.start(0);

    // While the frames pour in, the loop still serves a request to another local server.
    cloud.scriptJson("/probe", 200, "{}");
    HttpClientOptions options;
    options.baseUrl = cloud.baseUrl();
    auto http = HttpClient::create(options).value();
    HttpRequest probe;
    probe.url = "/probe";
    const auto answer = runTask(http->send(std::move(probe)), 5s);
    EXPECT_TRUE(std::holds_alternative<HttpResponse>(answer));

    constexpr auto budget = static_cast<std::size_t>(ReverbPushChannel::framesPerWindow);
    ASSERT_TRUE(runUntil([&] { return channel->framesPastBudget() == total - budget; }, 10s));
    flood.stop();
    EXPECT_EQ(events.size(), budget);
    const auto parseWarnings = [] {
        const auto messages = logMessages();
        return std::count_if(messages.begin(), messages.end(), [](const std::string &m) {
            // The summary line names the latest warning too; only the warnings themselves count.
            return m.find("reverb data parse failed") != std::string::npos &&
                   m.find("more warnings") == std::string::npos;
        });
    };
    EXPECT_EQ(parseWarnings(), 1) << ::testing::PrintToString(logMessages());

    // The window ends: the latest frame stands for those dropped before it.
    clock->advance(ReverbPushChannel::frameWindow);
    ASSERT_EQ(events.size(), budget + 1);
    EXPECT_EQ(events.back().data.dump(), R"({"n":9999})");
    EXPECT_TRUE(reverbLogged("reverb dropped 9799 frames past the budget of 200 in 1000 ms"));
    // The warning window ends: what was held back is summed up in one line.
    clock->advance(ReverbPushChannel::warningWindow);
    EXPECT_EQ(parseWarnings(), 1);
    EXPECT_TRUE(
        reverbLogged("reverb: 99 more warnings in the last 10 s (the latest: reverb data parse "
                     "failed)"))
        << ::testing::PrintToString(logMessages());
    EXPECT_TRUE(channel->isSubscribed());
}

TEST_F(ReverbPushChannelTest, AMessageOverTheLimitClosesTheConnectionUnread)
{
    auto channel = makeChannel();
    std::vector<PushEvent> events;
    auto sub = channel->events().listen([&](const PushEvent &e) { events.push_back(e); });
    connectAndSubscribe(*channel);
    // A frame of exactly `bytes` bytes.
    const auto frameOf = [](qint64 bytes) {
        const QString head = QStringLiteral(R"({"event":"sync.big","data":{"pad":")");
        const QString tail = QStringLiteral(R"("}})");
        return head + QString(bytes - head.size() - tail.size(), QLatin1Char('x')) + tail;
    };
    push.sendText(frameOf(ReverbPushChannel::maxMessageBytes + 1));
    ASSERT_TRUE(runUntil([&] { return channel->attempt() == 1; }));
    EXPECT_TRUE(reverbLogged("reverb socket closed (code=1009)"));
    EXPECT_TRUE(events.empty());

    // The next connection takes a message of the limit itself.
    clock->advance(4s);
    ASSERT_TRUE(runUntil([&] { return push.connectionCount() == 2 && channel->isSubscribed(); }));
    push.sendText(frameOf(ReverbPushChannel::maxMessageBytes));
    ASSERT_TRUE(runUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0].name, "sync.big");
}

TEST(ReverbPushChannelUrl, NoHostLeavesTheChannelIdle)
{
    LogHub::instance().clearHistory();
    auto clock = std::make_shared<ManualTimerSource>();
    PushChannelConfig config;
    config.channelName = "private-user.7";
    config.authEndpoint = "https://api.zavro.app/api/v1/broadcasting/auth";
    PushChannelSeams seams;
    seams.timers = clock;
    auto channel = ReverbPushChannel::create(config, seams);
    runTask(channel->connect());
    EXPECT_TRUE(reverbLogged("reverb connect skipped: no host configured"));
    EXPECT_EQ(clock->activeTimers(), 0u);
    EXPECT_EQ(channel->attempt(), 0);
}

} // namespace
} // namespace zavro
