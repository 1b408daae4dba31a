/*
 * Drives a user channel subscriber against a fake push server and a fake authorisation endpoint,
 * and checks which callbacks its events reach. Signing in through the fake auth repository leads
 * to a subscribe frame at the server; frames pushed back come out as recorded refresh reasons or
 * slot and scene pairs. Sockets run in real time while timers run on a manual clock, so the
 * helpers have to move both. The last test leaves the network out and follows a tagged scene
 * through the notifier to a localized notice and its navigation target.
 */
#include "app/features/membership/user_channel_subscriber.h"

#include "app/features/membership/highlight_push_notifier.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_spec.h"
#include "app/shared/notices/root_view_localizations.h"
#include "core/async/timer_source.h"
#include "data/services/push/sync_channel_subscribers.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_push_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;

constexpr const char *authPath = "/api/v1/broadcasting/auth";

// The id shows up again in the channel name the tests look for: "u1" gives the token "token-u1"
// and the channel "private-user.u1".
ServerAuthSession user(const std::string &id)
{
    ServerAuthSession session;
    session.userId = id;
    session.token = "token-" + id;
    return session;
}

/// Spins the loop for a moment of real time: frames travel over real sockets.
void settle(int ms = 30)
{
    QEventLoop loop;
    // The timer is armed before the loop starts, because exec() blocks until something calls
    // quit().
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// The user channel against a fake push server and a fake cloud's channel authorisation, on a
/// virtual clock.
class UserChannelSubscriberTest : public testing::Test
{
protected:
    UserChannelSubscriberTest()
    {
        // The endpoint has to answer before a user signs in, since a private channel is authorised
        // before its subscription is sent.
        m_cloud.scriptJson(authPath, 200, R"({"auth":"key:signature"})");
        PushChannelConfig config;
        config.authEndpoint = m_cloud.baseUrl() + authPath;
        config.host = "127.0.0.1";
        config.port = m_push.port();
        config.appKey = "0123456789abcdef0123456789abcdef";
        config.tokenProvider = []() -> QCoro::Task<std::string> {
            co_return std::string("header.payload.signature");
        };
        PushChannelSeams seams;
        seams.timers = m_clock;
        seams.ssl = FakePushServer::clientSsl();
        seams.seed = 7;
        // Pongs arrive in real time while the test moves virtual time in big steps.
        seams.silenceMargin = 24h;
        m_factory = std::make_shared<ReverbPushChannelFactory>(config, seams);
        UserChannelActions actions;
        // The callbacks write into vectors of the fixture through this, so the subscriber must be
        // gone before those vectors are.
        actions.refreshNow = [this](std::string reason) { now.push_back(std::move(reason)); };
        actions.refreshAfterReconnect = [this](std::string reason) {
            afterReconnect.push_back(std::move(reason));
        };
        actions.onSceneTagged = [this](std::optional<std::string> slot,
                                       std::optional<std::string> scene) {
            tagged.emplace_back(slot, scene);
        };
        m_subscriber =
            std::make_unique<UserChannelSubscriber>(m_auth, m_factory, actions, m_online, m_clock);
    }
    // Signing out comes first and gets a moment of real time, so that closing the channel can
    // still reach the live fake server. Then the subscriber goes, and the second pause lets events
    // it left behind run while the fixture's members still exist.
    ~UserChannelSubscriberTest() override
    {
        m_auth->setSession(std::nullopt);
        settle();
        m_subscriber.reset();
        settle();
    }
    // The count covers the whole test and is not reset by a closed connection. A test that has
    // seen one subscription therefore waits for 2 to see the next.
    std::size_t subscribes() const { return m_push.framesWithEvent("pusher:subscribe").size(); }
    /// Waits until the server saw `count` subscriptions, moving virtual time on the way so that
    /// reconnections fall due.
    bool waitForSubscribes(std::size_t count)
    {
        // Each round moves the virtual clock by 500 ms but waits 10 ms of real time, so a call
        // that runs out has covered 100 virtual seconds in about two real ones. That stays far
        // below the silence margin of 24 hours.
        for (int i = 0; i < 200 && subscribes() < count; ++i) {
            m_clock->advance(500ms);
            settle(10);
        }
        // A last pause gives the server's answer time to travel back, because the count rises as
        // soon as the subscribe frame arrives, before the client knows the outcome.
        settle();
        return subscribes() >= count;
    }
    void push(const char *frame) { m_push.sendText(QString::fromUtf8(frame)); }

    // Members are destroyed in reverse order: the subscriber first, then the recorded vectors and
    // the factory, and the two fake servers last. Keep the servers above whatever talks to them.
    FakeHttpPeer m_cloud;
    FakePushServer m_push;
    std::shared_ptr<ManualTimerSource> m_clock = std::make_shared<ManualTimerSource>();
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<FakeOnlineStateRepository> m_online =
        std::make_shared<FakeOnlineStateRepository>();
    std::shared_ptr<ReverbPushChannelFactory> m_factory;
    std::vector<std::string> now;
    std::vector<std::string> afterReconnect;
    // Slot first, scene second; either may be absent, and an absent one is kept apart from an
    // empty string.
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> tagged;
    std::unique_ptr<UserChannelSubscriber> m_subscriber;
};

} // namespace

TEST_F(UserChannelSubscriberTest, TheFirstSubscriptionRefreshesNothingAReconnectionCatchesUp)
{
    m_subscriber->start();
    m_auth->setSession(user("u1"));
    ASSERT_TRUE(waitForSubscribes(1));
    EXPECT_NE(m_push.framesWithEvent("pusher:subscribe").at(0).find("private-user.u1"),
              std::string::npos);
    EXPECT_TRUE(afterReconnect.empty());

    // The server drops the connection while the user stays signed in, so the second subscribe
    // frame comes from the client's own reconnection.
    m_push.closeLatest();
    ASSERT_TRUE(waitForSubscribes(2));
    // Comparing the whole vector also proves that the first subscription added nothing and the
    // second added exactly one reason.
    EXPECT_EQ(afterReconnect, std::vector<std::string>{"reverb_user_channel_resubscribed"});
    EXPECT_TRUE(now.empty());
}

TEST_F(UserChannelSubscriberTest, EventsBecomeMembershipRefreshesAndHighlightNotices)
{
    m_subscriber->start();
    m_auth->setSession(user("u1"));
    ASSERT_TRUE(waitForSubscribes(1));
    // The three membership events carry their data in different shapes: an object, a string
    // holding JSON, and no data at all. Each must still give its refresh.
    push(R"({"event":"membership:removed","channel":"private-user.u1","data":{}})");
    push(R"({"event":"membership:added","channel":"private-user.u1","data":"{}"})");
    push(R"({"event":"membership:updated","channel":"private-user.u1"})");
    push(R"({"event":"scene.tagged","channel":"private-user.u1","data":{"roster_slot_id":"s1"}})");
    // Both spellings of the scene key are present with different values. The expected "scene_1"
    // shows that sceneId wins over scene_id, while the frame before it shows that roster_slot_id
    // is read as well.
    push(
        R"({"event":"scene.tagged","channel":"private-user.u1","data":{"rosterSlotId":"s2","sceneId":"scene_1","scene_id":"x"}})");
    push(R"({"event":"something.else","channel":"private-user.u1","data":{}})");
    // Frames arrive in order on one connection, so two recorded tags mean that the membership
    // frames sent before them have been handled too.
    ASSERT_TRUE(runUntil([&] { return tagged.size() == 2; }));
    EXPECT_EQ(now, (std::vector<std::string>{"reverb_membership_removed", "reverb_membership_added",
                                             "reverb_membership_updated"}));
    EXPECT_EQ(tagged[0], std::pair(std::optional<std::string>("s1"), std::optional<std::string>()));
    EXPECT_EQ(tagged[1],
              std::pair(std::optional<std::string>("s2"), std::optional<std::string>("scene_1")));
}

TEST_F(UserChannelSubscriberTest, AChannelRefusedWhileOfflineSubscribesOnTheNextOnlineReport)
{
    // The offline report is published before start(), so the subscriber begins with it as the
    // current state.
    m_online->publish(false, ConnectivityStatus::Offline);
    m_push.subscribeAnswer = FakePushServer::SubscribeAnswer::refuse;
    m_subscriber->start();
    m_auth->setSession(user("u1"));
    // The refused attempt counts as well, because the server counts frames it received and not
    // subscriptions it granted.
    ASSERT_TRUE(waitForSubscribes(1));
    // The answer changes before the online report; the other way round, the new attempt could be
    // refused again.
    m_push.subscribeAnswer = FakePushServer::SubscribeAnswer::succeed;
    // The first argument stays false in both reports, so the change from Offline to Wifi alone has
    // to bring the second attempt.
    m_online->publish(false, ConnectivityStatus::Wifi);
    ASSERT_TRUE(waitForSubscribes(2));
    // A second subscribe frame only proves an attempt. An event that comes through proves that the
    // channel works.
    push(R"({"event":"membership:removed","channel":"private-user.u1","data":{}})");
    ASSERT_TRUE(runUntil([&] { return !now.empty(); }));
    EXPECT_EQ(now, std::vector<std::string>{"reverb_membership_removed"});
    // The first subscription that went through is no reconnection.
    EXPECT_TRUE(afterReconnect.empty());
}

TEST_F(UserChannelSubscriberTest, AnotherUserGetsAChannelOfHisOwnAndSigningOutClosesIt)
{
    m_subscriber->start();
    m_auth->setSession(user("u1"));
    ASSERT_TRUE(waitForSubscribes(1));
    m_auth->setSession(std::nullopt);
    // Waiting for the detachment keeps the sign-out a step of its own, instead of letting u2
    // replace u1 directly.
    ASSERT_TRUE(runUntil([&] { return !m_subscriber->isAttached(); }));
    m_auth->setSession(user("u2"));
    ASSERT_TRUE(waitForSubscribes(2));
    EXPECT_NE(m_push.framesWithEvent("pusher:subscribe").at(1).find("private-user.u2"),
              std::string::npos);
    // A new user's first subscription is no reconnection either.
    EXPECT_TRUE(afterReconnect.empty());
}

TEST(HighlightPushNotifier, ShowsTheTaggedSceneForSixSecondsAndLeadsToTheHighlights)
{
    auto german = std::shared_ptr<AppLocalizations>(std::move(loadAppLocalizations("de")).value());
    auto rootView = std::make_shared<RootViewLocalizations>();
    // Nobody advances this timer source, so the six seconds never run out and the notices stay
    // visible until the test acts on them.
    auto notices = std::make_shared<AppNoticeCenter>(std::make_shared<ManualTimerSource>());
    HighlightPushNotifier notifier(rootView, notices);
    std::vector<std::string> went;

    // Before the first screen there is nothing to show it on.
    notifier.onSceneTagged("s1", "scene_1");
    EXPECT_TRUE(notices->visible().empty());

    // The provider returns a raw pointer. The shared pointer captured in the lambda keeps the
    // texts alive for as long as the provider is held.
    rootView->attach([german] { return german.get(); });
    notifier.setNavigator([&](std::string location) { went.push_back(std::move(location)); });
    struct Case
    {
        std::optional<std::string> slot;
        std::optional<std::string> scene;
        const char *id;
    };
    // The notice id takes the scene if there is one, else the slot, else the word "latest".
    const Case cases[] = {{"s1", "scene_1", "scene-tagged-scene_1"},
                          {"s1", std::nullopt, "scene-tagged-s1"},
                          {std::nullopt, std::nullopt, "scene-tagged-latest"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        notifier.onSceneTagged(c.slot, c.scene);
        const auto shown = notices->visible();
        ASSERT_FALSE(shown.empty());
        // Notices from earlier rounds are still visible, so the newest one is read from the back.
        EXPECT_EQ(shown.back().id, c.id);
        EXPECT_EQ(shown.back().message, "🎯 Du wurdest in einem neuen Highlight getaggt");
        EXPECT_EQ(shown.back().actionLabel, "Anschauen");
        EXPECT_EQ(shown.back().duration, std::chrono::milliseconds(6000));
        EXPECT_EQ(shown.back().icon, AppNoticeIcon::VideoCamera);
    }
    // A second event for the same scene replaces its notice.
    notifier.onSceneTagged("s9", "scene_1");
    notices->activateAction("scene-tagged-scene_1");
    EXPECT_EQ(went, std::vector<std::string>{"/me/highlights?scene=scene_1"});
    rootView->detach();
}

} // namespace zavro::test
