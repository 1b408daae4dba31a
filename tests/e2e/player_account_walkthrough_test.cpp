#include "tests/e2e/demo_walkthrough_fixture.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// A player of the demo club signs in: the team page lists nothing the coaches kept to
/// themselves, a released match plays without the coaches' tools, and an unreleased one says so.
class PlayerAccountWalkthroughTest : public DemoWalkthroughTest
{
};

} // namespace

TEST_F(PlayerAccountWalkthroughTest, APlayerSeesOnlyReleasedSessionsAndNoneOfTheCoachesTools)
{
    const auto &player = DemoWorld::player();
    ASSERT_NO_FATAL_FAILURE(signInAs(player));
    answerTheLiveDownloadQuestion();
    // The coaches released the match to the players in the cloud; the App holds that.
    ASSERT_TRUE(runUntil([&] { return isStored(DemoIds::releasedSession); }, 10s));
    {
        const auto stored =
            runTask(m_locator.get<DocumentRepository>()->getDocument(DemoIds::releasedSession));
        ASSERT_TRUE(stored.ok() && stored.value());
        const auto *released = stored.value()->flags.find("playerAccess");
        ASSERT_TRUE(released && released->value) << stored.value()->toJson().dump();
    }
    const auto card = [](const char *session) {
        return QStringLiteral("entity.grid.session_card.") + session;
    };

    // The team page: the released match, but not the derby nor the live session, which were not
    // released to the players; no new session and none of the coaches' collections.
    ASSERT_TRUE(atLocation(EntityRoute{DemoIds::firstTeam}.location(), 5s));
    EXPECT_TRUE(runUntil([&] { return shows(card(DemoIds::releasedSession)); }, 15s))
        << "the released match is not listed";
    QTest::qWait(1500);
    EXPECT_FALSE(shows(card(DemoIds::twoCameraSession)));
    EXPECT_FALSE(shows(card(DemoIds::liveSession)));
    EXPECT_FALSE(shows(QStringLiteral("entity.grid.add_session_card")));
    EXPECT_FALSE(shows(QStringLiteral("entity.grid.collection_card.") + DemoIds::collection));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("journey_player_01_team")));

    // The cloud let the App join the teams' channels, never the coaches' ones.
    const auto held = [&] { return m_world.push().subscribedChannels(); };
    EXPECT_TRUE(runUntil(
        [&] { return held().contains(std::string("private-sync.entity.") + DemoIds::firstTeam); },
        15s));
    for (const char *team : {DemoIds::firstTeam, DemoIds::secondTeam})
        EXPECT_FALSE(held().contains(std::string("private-sync.entity.") + team + ".trainers"))
            << team;

    // The released match plays, without the scene list, tagging, sharing or the tactics board.
    const auto released =
        SceneContainerRef(SessionContainerRef{DemoIds::firstTeam, DemoIds::releasedSession})
            .toLocation();
    m_app->router()->go(QString::fromStdString(SceneContainerRoute{released}.location()));
    SceneContainerPageController *page = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            const auto host = workspace();
            page = host && host->gate() ? host->gate()->page() : nullptr;
            return videoPlays(page);
        },
        slowStep))
        << m_app->router()->location().toStdString();
    QTest::qWait(500);
    for (const char *control :
         {"scene_container.menu.scenes_button", "scene_container.menu.live_tagging_button",
          "scene_container.menu.share_button", "tactics.menu.button"})
        EXPECT_FALSE(shows(QString::fromLatin1(control))) << control << " is offered to a player";
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_player_02_released_match")));

    // The derby is not released: opened by its address, the session's page says so and leads
    // home instead of showing it.
    const auto derby =
        SceneContainerRef(SessionContainerRef{DemoIds::firstTeam, DemoIds::twoCameraSession})
            .toLocation();
    m_app->router()->go(QString::fromStdString(SceneContainerRoute{derby}.location()));
    EXPECT_TRUE(runUntilShown(QStringLiteral("session.access_denied_view"), 15s))
        << m_app->router()->location().toStdString();
    EXPECT_TRUE(shows(QStringLiteral("session.access_denied_view.home_button")));
    EXPECT_EQ(m_world.storage().requestCount(std::string("/hls/") + DemoIds::firstCameraVideo +
                                             "/playlist.m3u8"),
              0)
        << "the unreleased video was fetched";
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_player_03_derby_not_released")));

    // The pull passed what a player does not keep (the coaches' scenes) instead of asking for
    // the same page again and again: the club's log is a dozen pages.
    EXPECT_LT(m_world.cloud().requestCount(FakeCloudSyncServer::delta), 20)
        << "the cloud is asked for the same changes over and over";

    // Nothing the player did changed the club's data at the cloud.
    const auto log = m_world.changeLog();
    EXPECT_EQ(log.size(), m_world.seededChanges());
}
