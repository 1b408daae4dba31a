/*
 * Exercises the App's push channels against the demo world's cloud and push server without
 * starting the App itself. An account's token comes from `signIn`, goes into a push channel
 * through `channel`, and `outcomeOf` connects that channel and reports how its authorisation
 * ended. The tests cover a change made on another device, which account may hear which channel,
 * and a subscription whose signature the cloud did not issue. Answers arrive through the event
 * loop, so every wait goes through `runTask` or `runUntil`.
 */
#include "tests/fakes/demo_world/demo_world.h"

#include "app/di/push_registration.h"
#include "core/config/app_config.h"
#include "data/services/push/reverb_push_channel.h"
#include "data/services/push/sync_channel_subscribers.h"
#include "tests/fakes/fake_cloud_auth.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QWebSocket>

#include <optional>
#include <string>
#include <vector>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// A free coroutine with a by-value parameter keeps the token in its own frame. A coroutine lambda
// would read it from the lambda object, which may be gone when the task resumes.
QCoro::Task<std::string> tokenTask(std::string token)
{
    co_return token;
}

/// The App's push channels against the demo world: built from the settings the demo world hands
/// the App, as the App's own set-up builds them.
class DemoPushTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto settings = m_world.settings();
        auto config =
            AppConfig::fromEnvironment([&](const char *name) -> std::optional<std::string> {
                const auto found = settings.find(name);
                return found == settings.end() ? std::nullopt : std::optional(found->second);
            });
        // Fatal, because `config.value()` below needs a successful result.
        ASSERT_TRUE(config.ok()) << config.failure().toString();
        m_config = config.value();
    }

    /// The cloud's access token of `account`, signed in at the identity server and exchanged at
    /// the cloud as the App does.
    std::string signIn(const DemoAccount &account)
    {
        // Two steps: the identity server trades the password for its own token, and the cloud
        // trades that one for the access token the channels use. The second request is handed
        // straight to the cloud's responder, with no HTTP in between.
        const auto identity = FakeIdentityServer::passwordGrant(
            m_world.identity().baseUrl() + m_world.identity().tokenPath(), m_config.clientId,
            account.username, account.password);
        RecordedRequest exchange;
        exchange.method = "POST";
        exchange.target = FakeCloudAuth::exchangePath;
        exchange.headers["authorization"] = "Bearer " + identity;
        const auto answer = m_world.cloud().responder(exchange);
        // No answer, or a status other than 200, gives an empty string, as does an answer without
        // a token. Callers must therefore check for empty before using the result.
        if (!answer || answer->status != 200)
            return {};
        return nlohmann::json::parse(answer->body.toStdString()).value("token", std::string());
    }

    /// A channel of the App's factory that authorises with `token`.
    std::shared_ptr<ReverbPushChannel> channel(const std::string &name, const std::string &token)
    {
        auto config = pushChannelConfigOf(m_config);
        // The token is copied into the provider, which can be asked again at any time and makes a
        // new task on each call.
        config.tokenProvider = [token] { return tokenTask(token); };
        return ReverbPushChannelFactory(std::move(config)).forChannel(name);
    }

    /// The first authorisation outcome of the connected channel.
    std::optional<PushChannelAuthorization> outcomeOf(const std::shared_ptr<ReverbPushChannel> &c)
    {
        // Listening starts before `connect`, so an early answer is not missed. Later answers are
        // ignored, and nullopt means that none came within 10 s.
        std::optional<PushChannelAuthorization> outcome;
        auto listening = c->authorizations().listen([&](const PushChannelAuthorization &value) {
            if (!outcome)
                outcome = value;
        });
        runTask(c->connect());
        runUntil([&] { return outcome.has_value(); }, 10s);
        // The listener refers to the local `outcome`, so it has to end before the function
        // returns.
        listening.cancel();
        return outcome;
    }

    DemoWorld m_world{ZAVRO_FIXTURES_DIR};
    AppConfig m_config;
};

} // namespace

TEST_F(DemoPushTest, TheAppsOrganisationChannelConnectsOverWsAndHearsAnotherDevicesUpload)
{
    const auto token = signIn(DemoWorld::trainer());
    ASSERT_FALSE(token.empty());
    const auto org = channel(std::string("private-sync.org.") + DemoIds::org, token);
    // Plain ws to the cloud's own address, where the App's settings point.
    EXPECT_EQ(org->socketUrl().rfind("ws://127.0.0.1:" + std::to_string(m_world.cloud().port()) +
                                         "/app/" + m_config.pushAppId + "?",
                                     0),
              0u)
        << org->socketUrl();
    // Subscribed to before the channel connects in `outcomeOf`, so that no event can slip through
    // between connecting and listening.
    std::vector<PushEvent> events;
    auto listening = org->events().listen([&](const PushEvent &event) { events.push_back(event); });
    const auto outcome = outcomeOf(org);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(std::holds_alternative<PushChannelSubscribed>(*outcome));
    EXPECT_TRUE(m_world.push().subscribedChannels().contains(org->channelName()));

    // The change is made only after the server has listed the channel as subscribed; the hint that
    // follows is then caused by this change.
    ASSERT_TRUE(m_world.scheduleOnAnotherDevice("session_demo_from_tablet"));
    ASSERT_TRUE(runUntil([&] { return !events.empty(); }, 5s)) << "no push arrived";
    EXPECT_EQ(events.front().name, "sync:pull-hint");
    // A missing count reads as 0 and fails the check too.
    EXPECT_GT(events.front().data.value("change_count", 0), 0);
    listening.cancel();
    runTask(org->disconnect());
}

TEST_F(DemoPushTest, TheCloudAuthorisesOnlyTheChannelsOfTheSignedInAccount)
{
    const auto trainer = signIn(DemoWorld::trainer());
    const auto player = signIn(DemoWorld::player());
    ASSERT_FALSE(trainer.empty());
    ASSERT_FALSE(player.empty());
    // A token of the right shape that the cloud never issued.
    const auto forged = QByteArray(R"({"alg":"none"})").toBase64().toStdString() + "." +
                        QByteArray(R"({"sub":"user_demo_trainer","exp":4102444800})")
                            .toBase64(QByteArray::Base64UrlEncoding)
                            .toStdString() +
                        ".";
    const std::string u17 = DemoIds::firstTeam;
    // `refused` is the expected HTTP status, or nullopt where the subscription should succeed. A
    // known account without the right to a channel gets 403, while a token the cloud does not know
    // gets 401. The ".trainers" channel of the first team shows the difference between accounts:
    // the trainer is let in and the player gets 403.
    const struct
    {
        std::string token;
        std::string channel;
        std::optional<int> refused;
    } cases[] = {
        {trainer, "private-user.user_demo_trainer", std::nullopt},
        {trainer, "private-user.user_demo_player", 403},
        {trainer, "private-sync.entity." + u17 + ".trainers", std::nullopt},
        {player, "private-sync.entity." + u17 + ".trainers", 403},
        {player, std::string("private-sync.entity.") + DemoIds::secondTeam, std::nullopt},
        {player, std::string("private-sync.session.") + DemoIds::twoCameraSession, std::nullopt},
        {trainer, "private-sync.session.session_nobody_knows", 403},
        {trainer, std::string("private-sync.org.") + DemoIds::org + ".admins", 403},
        {forged, std::string("private-sync.org.") + DemoIds::org, 401},
    };
    // Each case builds its own channel, so the first outcome it sees cannot stem from the case
    // before.
    for (const auto &c : cases) {
        const auto tried = channel(c.channel, c.token);
        const auto outcome = outcomeOf(tried);
        ASSERT_TRUE(outcome.has_value()) << c.channel;
        if (c.refused) {
            // Null if the channel was subscribed after all; the fatal check stops the test before
            // `status` is read through it.
            const auto *failed = std::get_if<PushChannelAuthorizationFailed>(&*outcome);
            ASSERT_NE(failed, nullptr) << c.channel;
            EXPECT_EQ(failed->status, c.refused) << c.channel;
            // The refusal must also hold on the server's side, not just in what the client was
            // told.
            EXPECT_FALSE(m_world.push().subscribedChannels().contains(c.channel)) << c.channel;
        } else {
            EXPECT_TRUE(std::holds_alternative<PushChannelSubscribed>(*outcome)) << c.channel;
        }
        runTask(tried->disconnect());
    }
}

TEST_F(DemoPushTest, ThePushServerRefusesASubscriptionTheCloudDidNotSign)
{
    // A bare socket takes the place of the App's channel, which would ask the cloud for a
    // signature; here the test writes the frames itself.
    QWebSocket socket;
    std::vector<nlohmann::json> frames;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &text) {
        // With exceptions turned off, text that is not JSON becomes a discarded value instead of
        // throwing out of a Qt signal handler.
        frames.push_back(nlohmann::json::parse(text.toStdString(), nullptr, false));
    });
    socket.open(
        QUrl(QString::fromStdString("ws://127.0.0.1:" + std::to_string(m_world.cloud().port()) +
                                    "/app/" + m_config.pushAppId + "?protocol=7")));
    // The server speaks first, and the subscription is sent only once its greeting is in.
    ASSERT_TRUE(runUntil([&] { return !frames.empty(); }, 5s)) << "no greeting";
    ASSERT_EQ(frames.front().value("event", std::string()), "pusher:connection_established");
    // The `auth` field has the usual form of app id, colon and signature, but the signature is a
    // fixed run of 64 characters, not one computed for this socket and channel.
    const nlohmann::json subscribe = {
        {"event", "pusher:subscribe"},
        {"data",
         {{"channel", std::string("private-sync.org.") + DemoIds::org},
          {"auth", m_config.pushAppId + ":" + std::string(64, '0')}}}};
    socket.sendTextMessage(QString::fromStdString(subscribe.dump()));
    // Frame 0 is the greeting, so the answer to the subscription is frame 1.
    ASSERT_TRUE(runUntil([&] { return frames.size() > 1; }, 5s));
    EXPECT_EQ(frames[1].value("event", std::string()), "pusher:subscription_error");
    EXPECT_EQ(frames[1]["data"].value("status", 0), 401);
    EXPECT_TRUE(m_world.push().subscribedChannels().empty());
    socket.close();
}
