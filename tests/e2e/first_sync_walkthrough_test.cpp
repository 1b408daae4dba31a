#include "tests/e2e/demo_walkthrough_fixture.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// A coach signs in on a new device to a club with a long season of tagged matches: the team
/// page shows the sessions the first pages brought while the first sync still runs, and fills
/// up as the rest arrives.
class FirstSyncWalkthroughTest : public DemoWalkthroughTest
{
protected:
    // A longer cut than the other walks: its many scenes keep the first pull going for a while.
    FirstSyncWalkthroughTest() : DemoWalkthroughTest({.matchMinutes = 30}) {}
};

} // namespace

TEST_F(FirstSyncWalkthroughTest, TheTeamPageShowsSessionsBeforeTheFirstSyncEnds)
{
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_NO_FATAL_FAILURE(submitSignIn(DemoWorld::trainer()));

    // The derby came with the first pages; the coaches' collections, last in the club's log,
    // have not, and the header still shows the first sync running.
    const auto card = QStringLiteral("entity.grid.session_card.") + DemoIds::twoCameraSession;
    const auto syncing = QStringLiteral("shared.entity_selector.loading");
    ASSERT_TRUE(atLocation(EntityRoute{DemoIds::firstTeam}.location(), 30s))
        << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntil([&] { return shows(card); }, 30s)) << "the team page stays empty";
    EXPECT_FALSE(isStored(DemoIds::collection)) << "the first sync had already ended";
    EXPECT_TRUE(shows(syncing)) << "the first sync's progress is not shown";
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_first_sync_01_team_while_syncing")));

    // The rest arrives: the collections join the page and the progress goes.
    answerTheLiveDownloadQuestion();
    EXPECT_TRUE(runUntil(
        [&] {
            return shows(QStringLiteral("entity.grid.collection_card.") + DemoIds::collection) &&
                   !shows(syncing);
        },
        120s))
        << "the first sync did not end on the page";
    EXPECT_TRUE(shows(card));
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_first_sync_02_team_synced")));
}
