#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/routing/last_route_store.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// Where the App opens after it ends, against the demo world: the page the coach left, whether
/// the App was quit or stopped without an orderly end, and the team page Escape does not leave.
class LastRouteWalkthroughTest : public DemoWalkthroughTest
{
protected:
    std::string location() const { return m_app->router()->location().toStdString(); }
    /// The team page shows the U19's sessions: the team itself, not an empty entry.
    bool showsTheSecondTeamsSessions()
    {
        return runUntilShown(QStringLiteral("entity.grid.session_card.session_demo_u19_m1"), 20s);
    }
    /// Stays at `expected` for a while: what start-up, the first sync and home's forward do
    /// meanwhile does not move the App away.
    void staysAt(const std::string &expected)
    {
        const bool left = QTest::qWaitFor([&] { return location() != expected; }, 3000);
        EXPECT_FALSE(left) << "went on to " << location();
    }
};

} // namespace

TEST_F(LastRouteWalkthroughTest, ARestartOrAStopWithoutAnEndOpensTheTeamPageTheCoachLeft)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    // The coach leaves the App on the U19, not the team home forwards to.
    const auto team = EntityRoute{DemoIds::secondTeam}.location();
    m_app->router()->go(QString::fromStdString(team));
    ASSERT_TRUE(atLocation(team, 5s)) << location();
    ASSERT_TRUE(showsTheSecondTeamsSessions());
    ASSERT_TRUE(runUntil([&] { return m_keyValues->getString(LastRouteStore::key) == team; }, 5s))
        << m_keyValues->getString(LastRouteStore::key).value_or("nothing stored");

    for (const bool orderly : {true, false}) {
        SCOPED_TRACE(orderly ? "quit" : "stopped");
        if (orderly) {
            // The program's own end, as the window's close button asks for it.
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        }
        quitApp();
        ASSERT_NO_FATAL_FAILURE(startApp({}));
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_TRUE(atLocation(team, slowStep)) << location();
        EXPECT_TRUE(showsTheSecondTeamsSessions()) << location();
        staysAt(team);
        answerTheLiveDownloadQuestion();
        if (orderly) {
            ASSERT_NO_FATAL_FAILURE(
                screenshotInBothLanguages(QStringLiteral("h102_50_team_page_after_a_restart")));
        }
    }
}

TEST_F(LastRouteWalkthroughTest, EscapeAndTheMouseBackButtonOnTheTeamPageChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const auto team = EntityRoute{DemoIds::secondTeam}.location();
    m_app->router()->go(QString::fromStdString(team));
    ASSERT_TRUE(atLocation(team, 5s)) << location();
    ASSERT_TRUE(showsTheSecondTeamsSessions());
    const QPoint centre(m_window->width() / 2, m_window->height() / 2);
    const int depth = m_app->router()->depth();
    for (int gesture = 0; gesture < 2; ++gesture) {
        SCOPED_TRACE(gesture == 0 ? "Escape" : "mouse back");
        if (gesture == 0) {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else {
            QTest::mousePress(m_window.get(), Qt::BackButton, {}, centre);
            QTest::mouseRelease(m_window.get(), Qt::BackButton, {}, centre);
        }
        staysAt(team);
        EXPECT_EQ(m_app->router()->depth(), depth);
        EXPECT_TRUE(showsTheSecondTeamsSessions());
    }
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("h102_51_team_page_after_escape")));
}
