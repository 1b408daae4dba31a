#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/sport_engine/view/tracking/handball_cockpit_model.h"
#include "app/shared/l10n/app_translator.h"
#include "domain/features/box/box_repo.h"
#include "domain/features/sync/sync_manager.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The demo club as a coach meets it: the season on the team page, the derby's two cameras, the
/// club's own box, the match operation of a sport session and the tactics board.
class ClubSeasonWalkthroughTest : public DemoWalkthroughTest
{
protected:
    BoxDiscoveryStatus boxStatus()
    {
        BoxDiscoveryStatus status;
        auto subscription = m_locator.get<BoxRepo>()->watchDiscoveryStatus().listen(
            [&](const BoxDiscoveryStatus &current) { status = current; });
        subscription.cancel();
        return status;
    }
};

TEST_F(ClubSeasonWalkthroughTest, TheTeamPageListsTheSeasonAndTheClubsBoxIsConnected)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();

    // The season came with the club: matches and trainings of the team, past and to come.
    const char *season[] = {"session_demo_u17_m1", "session_demo_u17_t1", "session_demo_u17_m2",
                            "session_demo_u17_t2", "session_demo_u17_m3", "session_demo_u17_t3",
                            "session_demo_u17_m4", "session_demo_u17_t4", "session_demo_u17_next"};
    for (const char *session : season)
        EXPECT_TRUE(isStored(session)) << session;
    ASSERT_TRUE(runUntilShown(QStringLiteral("entity.grid"), 10s));
    const auto cardsShown = [&] {
        int shown = 0;
        for (const char *session : season)
            shown += shows(QStringLiteral("entity.grid.session_card.") + session) ? 1 : 0;
        return shown;
    };
    // The grid shows the newest sessions first; at least the screen's worth of the season.
    EXPECT_TRUE(runUntil([&] { return cardsShown() >= 3; }, 10s)) << cardsShown();
    EXPECT_TRUE(shows(QStringLiteral("entity.grid.session_card.") + DemoIds::twoCameraSession));

    // The club's own box: paired with the club and pinned on this device, so it connects and
    // no notice says it is disconnected.
    EXPECT_TRUE(runUntil([&] { return std::holds_alternative<BoxDiscoveryConnected>(boxStatus()); },
                         slowStep))
        << boxDiscoveryStatusName(boxStatus());
    // It syncs with the box as well as with the cloud: the box's sync answers the device's
    // hello, so the club's changes can travel through the box while the cloud is out of reach.
    auto boxSync = SyncConnectionState::Disconnected;
    auto subscription = m_locator.get<SyncManager>()->recorderConnectionState().listen(
        [&](SyncConnectionState state) { boxSync = state; });
    EXPECT_TRUE(runUntil([&] { return boxSync == SyncConnectionState::Connected; }, slowStep))
        << m_world.boxSync().requests(FakeBoxSync::hello).size() << " hellos";
    EXPECT_FALSE(m_world.boxSync().requests(FakeBoxSync::hello).empty());
    subscription.cancel();
    screenshot(QStringLiteral("h25_01_team_season"));
    ASSERT_TRUE(AppTranslator::of(*m_engine).setLanguage("en").ok());
    screenshot(QStringLiteral("h25_01b_team_season_en"));
    ASSERT_TRUE(AppTranslator::of(*m_engine).setLanguage("de").ok());
}

TEST_F(ClubSeasonWalkthroughTest, TheDerbyPlaysBothCamerasOfItsMatchWithItsTaggedScenes)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::twoCameraSession);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep));
    auto *player = page->player();
    // The whole cut of the match plays, not a few seconds of a test pattern.
    EXPECT_GE(player->duration(), m_world.matchLength() - 5s);
    // Both cameras: the one playing, and the other one by its name in the switcher.
    std::map<std::string, std::string> cameras{{player->value().video->id, ""}};
    ASSERT_TRUE(runUntil([&] { return page->switcher() && page->switcher()->shown(); }, 10s));
    for (const auto &tile : page->switcher()->currentTiles())
        cameras[tile.media.uuid] = tile.media.name;
    EXPECT_EQ(cameras.size(), 2u);
    EXPECT_TRUE(cameras.contains(DemoIds::firstCameraVideo));
    EXPECT_TRUE(cameras.contains(DemoIds::secondCameraVideo));
    const auto other = cameras.find(player->value().video->id == DemoIds::firstCameraVideo
                                        ? DemoIds::secondCameraVideo
                                        : DemoIds::firstCameraVideo);
    ASSERT_NE(other, cameras.end());
    EXPECT_EQ(other->second,
              other->first == DemoIds::firstCameraVideo ? "Weitwinkel" : "Torkamera");
    // The match's tagged scenes are in the scene list, with the two the walkthroughs know.
    EXPECT_TRUE(runUntil([&] { return page->scenes()->count() >= 60; }, 10s))
        << page->scenes()->count();
    screenshot(QStringLiteral("h25_02_derby_two_cameras"));
}

TEST_F(ClubSeasonWalkthroughTest, TheLiveSportSessionShowsTheScoreboardOfTheClubsSport)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::liveSession);
    ASSERT_NE(page, nullptr);
    // The box's recording of the live session plays, and grows while it is watched.
    EXPECT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep));
    screenshot(QStringLiteral("h25_03_live_session"));

    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.live_tagging_button"), 10s);
    ASSERT_TRUE(runUntil([&] { return page->liveTagging() != nullptr; }, 10s));
    screenshot(QStringLiteral("h25_04_live_tagging"));
    // A session of the club's sport opens on its events once the engine has projected them;
    // from the tags the switcher leads there.
    const auto scoreboard = [&] {
        return shows(QStringLiteral("sport_engine.handball_cockpit.score")) &&
               shows(QStringLiteral("sport_engine.handball_cockpit.clock"));
    };
    ASSERT_TRUE(runUntil(
        [&] {
            return scoreboard() ||
                   findTappableItem(*m_window,
                                    QStringLiteral("session.live_tagging.switcher.events"));
        },
        15s));
    if (!scoreboard())
        tapWhenShown(*m_window, QStringLiteral("session.live_tagging.switcher.events"), 5s);
    // The match operation of the handball definition: the score of the goal already recorded,
    // the running clock of the first half and the line-ups.
    ASSERT_TRUE(runUntil(scoreboard, 15s));
    EXPECT_TRUE(runUntil(
        [&] { return page->liveTagging()->eventsView() == EventsView::EventsCockpit; }, 5s));
    EXPECT_EQ(page->liveTagging()->cockpit()->property("homeScore").toInt(), 1);
    EXPECT_EQ(page->liveTagging()->cockpit()->property("awayScore").toInt(), 0);
    EXPECT_TRUE(page->liveTagging()->cockpit()->property("running").toBool());
    screenshot(QStringLiteral("h25_05_match_operation"));

    // A goal by the U17's number 7, the centre back: the score reads 2:0 and the event reaches
    // the cloud.
    const auto changesBefore = m_world.changeLog().size();
    tapWhenShown(*m_window, QStringLiteral("sport_engine.handball_cockpit.player_card.7"), 5s);
    tapWhenShown(*m_window, QStringLiteral("sport_engine.handball_cockpit.shot_outcome.goal"), 5s);
    EXPECT_TRUE(runUntil(
        [&] { return page->liveTagging()->cockpit()->property("homeScore").toInt() == 2; }, 10s));
    EXPECT_EQ(page->liveTagging()->cockpit()->property("awayScore").toInt(), 0);
    // Her card counts the goal: she stands in the centre-back column (RM), the fourth.
    const auto herStat = [&] {
        const auto columns = page->liveTagging()->cockpit()->columns()->rows();
        return columns.size() < 4 ? QString()
                                  : columns[3].toMap()["home"].toMap()["stat"].toString();
    };
    EXPECT_TRUE(runUntil([&] { return herStat() == QStringLiteral("1 (100.0%)"); }, 10s))
        << herStat().toStdString();
    const auto eventAtCloud = [&] {
        const auto log = m_world.changeLog();
        for (std::size_t i = changesBefore; i < log.size(); ++i)
            if (log[i].value("document_id", "") == DemoIds::liveSession ||
                log[i].value("parent_document_id", "") == DemoIds::liveSession)
                return true;
        return false;
    };
    EXPECT_TRUE(runUntil(eventAtCloud, slowStep)) << "the goal did not reach the cloud";
    screenshot(QStringLiteral("h25_06_match_operation_goal"));

    // The clock stops at a tap and runs on at the next.
    tapWhenShown(*m_window, QStringLiteral("sport_engine.handball_cockpit.clock_toggle"), 5s);
    EXPECT_TRUE(runUntil(
        [&] { return !page->liveTagging()->cockpit()->property("running").toBool(); }, 10s));
    tapWhenShown(*m_window, QStringLiteral("sport_engine.handball_cockpit.clock_toggle"), 5s);
    EXPECT_TRUE(runUntil(
        [&] { return page->liveTagging()->cockpit()->property("running").toBool(); }, 10s));
}

TEST_F(ClubSeasonWalkthroughTest, TheDerbysTacticsBoardOpensFromTheWorkspaceRail)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::twoCameraSession);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(isStored(DemoIds::tacticsBoard));
    tapWhenShown(*m_window, QStringLiteral("tactics.menu.button"), 15s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("tactics.canvas"), 10s));
    EXPECT_TRUE(runUntilShown(QStringLiteral("tactics.board_bar"), 10s));
    screenshot(QStringLiteral("h25_07_tactics_board"));
    tapWhenShown(*m_window, QStringLiteral("tactics.close_button"), 5s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(QStringLiteral("tactics.canvas")); }, 5000));
}

/// The pinning rule keeps its world: a box of no club is foreign to the trainer.
class ForeignBoxWalkthroughTest : public DemoWalkthroughTest
{
protected:
    ForeignBoxWalkthroughTest() : DemoWalkthroughTest({.foreignBox = true}) {}
};

TEST_F(ForeignBoxWalkthroughTest, ACommunityBoxOfNoClubIsForeignToTheSignedInTrainer)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    BoxDiscoveryStatus status;
    const auto foreign = [&] {
        auto subscription = m_locator.get<BoxRepo>()->watchDiscoveryStatus().listen(
            [&](const BoxDiscoveryStatus &current) { status = current; });
        subscription.cancel();
        const auto *refused = std::get_if<BoxDiscoveryIncompatible>(&status);
        return refused && refused->reason == BoxIncompatibility::ForeignBox;
    };
    EXPECT_TRUE(runUntil(foreign, slowStep)) << boxDiscoveryStatusName(status);
    screenshot(QStringLiteral("h25_07_foreign_box"));
}

} // namespace
