#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/voice/active_voice_cubit.h"
#include "app/features/voice/active_voice_session_impl.h"
#include "domain/features/settings/feature_availability_service.h"

#include <QRegularExpression>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The intercom of the live session as the trainer meets it in the workspace, on two devices
/// against the one demo box: each App's own voice registration, its box connection and its
/// engine, the two engines talking to each other over 127.0.0.1.
class VoiceWalkthroughTest : public DemoWalkthroughTest
{
protected:
    VoiceWalkthroughTest() = default;
    explicit VoiceWalkthroughTest(DemoWorld &world) : DemoWalkthroughTest(world) {}

    /// Signs the trainer in, switches the intercom on in the settings' features, opens the live
    /// session's workspace and the intercom panel from its rail button, and joins the box's
    /// channel there; waits until the channel is connected.
    void joinTheLiveSessionsChannel()
    {
        ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
        answerTheLiveDownloadQuestion();
        tapWhenShown(*m_window, QStringLiteral("shared.user_menu.trigger"), 10s);
        tapWhenShown(*m_window, QStringLiteral("shared.user_menu.settings_item"), 5s);
        tapWhenShown(*m_window, QStringLiteral("settings.hub.features_tile"), slowStep);
        tapWhenShown(*m_window, QStringLiteral("settings.features.toggle.voiceChannels"), 5s);
        ASSERT_TRUE(runUntil(
            [&] {
                return m_locator.get<FeatureAvailabilityService>()->isAvailable(
                    AppFeature::VoiceChannels);
            },
            5s));
        ASSERT_NE(loadedSession(DemoIds::firstTeam, DemoIds::liveSession), nullptr)
            << m_app->router()->location().toStdString();
        tapWhenShown(*m_window, QStringLiteral("scene_container.menu.voice_button"), slowStep);
        ASSERT_TRUE(runUntilShown(QStringLiteral("voice.sheet.join_button.ch-1"), slowStep));
        tapWhenShown(*m_window, QStringLiteral("voice.sheet.join_button.ch-1"), 5s);
        ASSERT_TRUE(runUntilShown(QStringLiteral("voice.active_panel"), slowStep));
        ASSERT_TRUE(runUntil(
            [&] {
                const auto cubit = channel();
                return cubit && cubit->phase() == ActiveVoiceCubit::Phase::Connected;
            },
            slowStep));
    }
    /// The channel this App has joined; none while it is in none.
    std::shared_ptr<ActiveVoiceCubit> channel()
    {
        return m_locator.get<ActiveVoiceSessionImpl>()->activeCubit();
    }
    std::string selfPeer()
    {
        const auto joined = channel();
        return joined ? joined->state().selfPeerId.value_or("") : "";
    }
    static QString memberCard(const std::string &peer)
    {
        return QStringLiteral("voice.active.member_card.") + QString::fromStdString(peer);
    }
    /// The peers the box lists in its channel.
    std::vector<std::string> boxMembers()
    {
        std::vector<std::string> peers;
        for (const auto &member : m_world.box().voice().channels.at(0).members)
            peers.push_back(member.peerId);
        return peers;
    }

    /// A second device of the trainer beside the test's App, on the same world; it quits with
    /// the end of its scope.
    class OtherDevice;
};

class VoiceWalkthroughTest::OtherDevice final : public VoiceWalkthroughTest
{
public:
    explicit OtherDevice(DemoWorld &world) : VoiceWalkthroughTest(world) {}
    ~OtherDevice() override { TearDown(); }
    void start() { SetUp(); }
    QQuickWindow &window() { return *m_window; }
    using VoiceWalkthroughTest::channel;
    using VoiceWalkthroughTest::joinTheLiveSessionsChannel;
    using VoiceWalkthroughTest::runUntilShown;
    using VoiceWalkthroughTest::selfPeer;

private:
    void TestBody() override {}
};

TEST_F(VoiceWalkthroughTest, TwoAppsMeetInTheLiveSessionsChannelAndOneLeaves)
{
    ASSERT_NO_FATAL_FAILURE(joinTheLiveSessionsChannel());
    const auto mine = selfPeer();
    ASSERT_FALSE(mine.empty());
    EXPECT_TRUE(shows(memberCard(mine)));

    OtherDevice tablet(m_world);
    ASSERT_NO_FATAL_FAILURE(tablet.start());
    ASSERT_NO_FATAL_FAILURE(tablet.joinTheLiveSessionsChannel());
    const auto theirs = tablet.selfPeer();
    ASSERT_FALSE(theirs.empty());
    ASSERT_NE(theirs, mine);
    EXPECT_EQ(boxMembers(), (std::vector<std::string>{mine, theirs}));

    // Each sees the other in the channel, and their engines are connected to each other.
    EXPECT_TRUE(runUntilShown(memberCard(theirs), 15s));
    EXPECT_TRUE(tablet.runUntilShown(memberCard(mine), 15s));
    EXPECT_TRUE(runUntil(
        [&] {
            return channel()->engine()->connectedCount() == 1 &&
                   tablet.channel()->engine()->connectedCount() == 1;
        },
        30s))
        << channel()->engine()->connectedCount() << " and "
        << tablet.channel()->engine()->connectedCount() << " connections";
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("voice_two_members")));

    // The tablet leaves: its panel goes back to the channel list, and the laptop sees it go.
    tapWhenShown(tablet.window(), QStringLiteral("voice.active.leave_button"), 5s);
    EXPECT_TRUE(tablet.runUntilShown(QStringLiteral("voice.sheet.join_button.ch-1"), 15s));
    EXPECT_TRUE(runUntil([&] { return !tablet.channel(); }, 15s));
    EXPECT_TRUE(runUntil([&] { return !shows(memberCard(theirs)); }, 15s));
    EXPECT_TRUE(shows(memberCard(mine)));
    EXPECT_EQ(boxMembers(), std::vector<std::string>{mine});
    EXPECT_EQ(channel()->phase(), ActiveVoiceCubit::Phase::Connected);
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("voice_other_left")));

    // The laptop goes back from the workspace while still in the channel: closing the workspace
    // leaves it.
    tapWhenShown(*m_window, QStringLiteral("SceneContainerPage.back_button"), 5s);
    EXPECT_TRUE(runUntil([&] { return !workspace(); }, 15s))
        << m_app->router()->location().toStdString();
    EXPECT_TRUE(runUntil([&] { return !channel() && boxMembers().empty(); }, 15s));

    // Every candidate the two exchanged through the box was on 127.0.0.1.
    static const QRegularExpression address(QStringLiteral(R"((\d+\.\d+\.\d+\.\d+))"));
    int candidates = 0;
    for (const auto &signal : m_world.box().voice().signals) {
        if (signal.value("kind", "") != "ice")
            continue;
        ++candidates;
        const auto payload = QString::fromStdString(signal.value("payload", ""));
        auto matches = address.globalMatch(payload);
        while (matches.hasNext())
            EXPECT_EQ(matches.next().captured(1), "127.0.0.1") << payload.toStdString();
    }
    EXPECT_GT(candidates, 0);
}

} // namespace
