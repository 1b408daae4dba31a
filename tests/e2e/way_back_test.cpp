#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/routing/last_route_store.h"
#include "app/shared/l10n/app_translator.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The ways back of the App's pages, against the demo world: a button on every page, the
/// desktop's gestures, and no start that opens a page the user cannot leave.
class WayBackTest : public DemoWalkthroughTest
{
protected:
    void pressEscape() { QTest::keyClick(m_window.get(), Qt::Key_Escape); }
    void pressMouseBack()
    {
        const QPoint centre(m_window->width() / 2, m_window->height() / 2);
        QTest::mousePress(m_window.get(), Qt::BackButton, {}, centre);
        QTest::mouseRelease(m_window.get(), Qt::BackButton, {}, centre);
    }
    /// Both languages' picture of what the window shows, under `name`.
    void screenshotsInBothLanguages(const QString &name)
    {
        auto &translator = AppTranslator::of(*m_engine);
        ASSERT_TRUE(translator.setLanguage("de").ok());
        screenshot(name + QStringLiteral("-de"));
        ASSERT_TRUE(translator.setLanguage("en").ok());
        screenshot(name + QStringLiteral("-en"));
        ASSERT_TRUE(translator.setLanguage("de").ok());
    }
    std::string location() const { return m_app->router()->location().toStdString(); }
};

} // namespace

TEST_F(WayBackTest, ThePagesOfTheMenusLeadBackByTheirButtonEscapeAndTheMouseBackButton)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const auto team = EntityRoute{DemoIds::firstTeam}.location();
    struct Case
    {
        AppRoute route;
        const char *backButton;
        const char *shot = nullptr;
    };
    const Case cases[] = {
        {TagManagementRoute{DemoIds::firstTeam}, "tags.management.back_button", "81-1-tags-back"},
        {PrivateTagsRoute{}, "tags.management.back_button"},
        {CollectionListRoute{DemoIds::firstTeam}, "collection.back_button"},
        {SettingsRoute{}, "settings.back_button"},
    };
    for (const auto &c : cases) {
        const auto location = routeLocation(c.route);
        SCOPED_TRACE(location);
        for (int gesture = 0; gesture < 3; ++gesture) {
            SCOPED_TRACE(gesture == 0 ? "button" : gesture == 1 ? "Escape" : "mouse back");
            m_app->router()->push(QString::fromStdString(location));
            ASSERT_TRUE(atLocation(location, 5s)) << this->location();
            QTest::qWait(300);
            if (gesture == 0) {
                if (c.shot)
                    ASSERT_NO_FATAL_FAILURE(
                        screenshotsInBothLanguages(QString::fromLatin1(c.shot)));
                tapWhenShown(*m_window, QString::fromLatin1(c.backButton), 5s);
            } else if (gesture == 1) {
                pressEscape();
            } else {
                pressMouseBack();
            }
            EXPECT_TRUE(atLocation(team, 5s)) << "still at " << this->location();
        }
    }
}

TEST_F(WayBackTest, AContainerTheAppCannotOpenSaysWhyLeadsHomeAndIsNotOpenedAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const auto unknown = SceneContainerRoute{"no-container-kind"}.location();
    m_app->router()->go(QString::fromStdString(unknown));
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.route.home_button"), 10s))
        << location();
    auto *label = findItem(*m_window, QStringLiteral("scene_container.route.unknown"));
    ASSERT_NE(label, nullptr);
    // It names the container, not the App's internal location.
    EXPECT_TRUE(label->property("text").toString().endsWith(QStringLiteral(": no-container-kind")))
        << label->property("text").toString().toStdString();
    EXPECT_TRUE(shows(QStringLiteral("scene_container.route.unknown_reason")));
    EXPECT_TRUE(shows(QStringLiteral("scene_container.route.back_button")));
    ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(QStringLiteral("81-1-unknown-container")));
    // Opened by the user, the page stays until they leave it; the App forgets it as the last
    // route.
    EXPECT_EQ(location(), unknown);
    QTest::qWait(500);
    EXPECT_NE(m_keyValues->getString(LastRouteStore::key).value_or(""), unknown);

    tapWhenShown(*m_window, QStringLiteral("scene_container.route.home_button"), 5s);
    // Home forwards the trainer to the team.
    EXPECT_TRUE(runUntil([&] { return location() != unknown; }, 5s));

    // Escape leaves it as well.
    m_app->router()->go(QString::fromStdString(unknown));
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.route.home_button"), 10s));
    pressEscape();
    EXPECT_TRUE(runUntil([&] { return location() != unknown; }, 5s));

    // A start with such a location stored (an older version stored it) opens home.
    ASSERT_TRUE(runTask(m_keyValues->setString(LastRouteStore::key, unknown)).ok());
    quitApp();
    ASSERT_NO_FATAL_FAILURE(startApp({}));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(runUntil([&] { return location() != unknown; }, 10s)) << location();
    EXPECT_FALSE(shows(QStringLiteral("scene_container.route.unknown")));
}

TEST_F(WayBackTest, ACollectionOpenedFromTheListShowsItsScenesAndLeadsBackToTheList)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const auto list = CollectionListRoute{DemoIds::firstTeam}.location();
    m_app->router()->push(QString::fromStdString(list));
    ASSERT_TRUE(atLocation(list, 5s));
    tapWhenShown(*m_window, QStringLiteral("collection.tile.") + DemoIds::collection, 10s);
    auto *collection = readyScenesPage(4);
    ASSERT_NE(collection, nullptr)
        << location() << " shows " << (workspace() ? workspace()->kind().toStdString() : "nothing");
    EXPECT_FALSE(shows(QStringLiteral("scene_container.route.unknown")));
    screenshot(QStringLiteral("81-1-collection-from-list"));
    // The workspace's own back gesture leads to the list it was opened from.
    QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(atLocation(list, 5s)) << location();
}
