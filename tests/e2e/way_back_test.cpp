#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/routing/last_route_store.h"
#include "app/routing/page_factory.h"
#include "app/routing/routed_page_slot.h"
#include "app/shared/l10n/app_translator.h"

#include <QAbstractAnimation>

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
                if (c.shot) {
                    ASSERT_NO_FATAL_FAILURE(
                        screenshotsInBothLanguages(QString::fromLatin1(c.shot)));
                }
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
    // The workspace's own back gestures lead to the list it was opened from: the Back key,
    // Escape and the mouse's back button over the video.
    for (int gesture = 0; gesture < 3; ++gesture) {
        SCOPED_TRACE(gesture == 0 ? "Back key" : gesture == 1 ? "Escape" : "mouse back");
        if (gesture > 0) {
            tapWhenShown(*m_window, QStringLiteral("collection.tile.") + DemoIds::collection, 10s);
            ASSERT_NE(readyScenesPage(4), nullptr) << location();
            QTest::qWait(300);
        }
        if (gesture == 0)
            QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
        else if (gesture == 1)
            pressEscape();
        else
            pressMouseBack();
        EXPECT_TRUE(atLocation(list, 5s)) << location();
    }
}

// The scene's properties panel has no close button: Escape and the mouse's back button close it
// and bring the scene list back. On the session page itself they do nothing: a session that may
// be tagged live is left by the header's back button only.
TEST_F(WayBackTest, EscapeAndTheMouseBackButtonCloseTheScenePropertiesAndKeepTheSessionOpen)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::liveSession);
    ASSERT_NE(page, nullptr) << location();
    const auto session = location();
    // A scene of its own to edit, made on the live board.
    const auto before = sceneIds(page);
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.live_tagging_button"), 10s);
    ASSERT_TRUE(runUntil([&] { return page->liveTagging() != nullptr; }, 10s));
    ASSERT_NO_FATAL_FAILURE(showBoardTags(*page->liveTagging(), false));
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.duration_button.10"), 5s);
    const auto created = awaitNewScene(page, before);
    ASSERT_FALSE(created.empty());
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.close_button"), 5s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shows(QStringLiteral("session.live_tagging.page")); }, 5000));
    runTask(page->player()->pause());
    if (!shows(QStringLiteral("scene_container.menu.scene_menu")))
        tapWhenShown(*m_window, QStringLiteral("scene_container.menu.scenes_button"), 10s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.scene_menu"), 5s));
    auto *menu = page->containerMenu()->sceneMenu();
    ASSERT_NE(menu, nullptr);
    const auto card = QString::fromStdString(created);

    for (int gesture = 0; gesture < 2; ++gesture) {
        SCOPED_TRACE(gesture == 0 ? "Escape" : "mouse back");
        ASSERT_TRUE(runUntilShown(QStringLiteral("session.scenes.select_event.") + card, 10s));
        if (!shows(QStringLiteral("session.scenes.scene_more_button.") + card))
            tapWhenShown(*m_window, QStringLiteral("session.scenes.select_event.") + card, 5s);
        tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_more_button.") + card, 5s);
        tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_edit_button"), 5s);
        ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.event_editing"), 5s));
        ASSERT_TRUE(menu->editing());
        if (gesture == 0)
            pressEscape();
        else
            pressMouseBack();
        EXPECT_TRUE(runUntil([&] { return !menu->editing(); }, 5s));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !shows(QStringLiteral("scene_container.menu.event_editing")); }, 3000));
        EXPECT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.scene_menu"), 5s));
        EXPECT_EQ(location(), session);
    }
    // With nothing to close the gestures leave the session open.
    pressEscape();
    pressMouseBack();
    QTest::qWait(500);
    EXPECT_EQ(location(), session);
    EXPECT_TRUE(shows(QStringLiteral("scene_container.menu.scene_menu")));
}

TEST_F(WayBackTest, APagePushedOverTheTeamPageSlidesOverItAndBackLeadsToThatPageAsItWasLeft)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *slot = qobject_cast<RoutedPageSlot *>(findItem(*m_window, "routing.page_slot"));
    ASSERT_NE(slot, nullptr);
    const QPointer<QQuickItem> team = slot->page();
    ASSERT_TRUE(team);
    // In a window of 900 by 600 the user searches the team's sessions and scrolls down the many
    // that still match.
    m_window->resize(900, 600);
    type(QStringLiteral("entity.toolbar.search_field"), QStringLiteral("a"));
    auto *grid = findItem(*m_window, QStringLiteral("entity.grid"));
    auto *search = findItem(*m_window, QStringLiteral("entity.toolbar.search_field"));
    ASSERT_TRUE(grid && search);
    const auto scrollRoom = [&] {
        return grid->property("contentHeight").toDouble() - grid->height();
    };
    ASSERT_TRUE(runUntil([&] { return scrollRoom() > 100; }, 5s)) << scrollRoom();
    grid->setProperty("contentY", 100.0);
    QTest::qWait(50);
    auto &translator = AppTranslator::of(*m_engine);
    const auto half = [&] { return slot->width() / 2; };

    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(translator.setLanguage(language).ok());
        m_app->router()->push(QString::fromStdString(LegalDocumentsRoute{}.location()));
        auto *slide = slot->transition();
        ASSERT_EQ(slide->state(), QAbstractAnimation::Running);
        EXPECT_EQ(slide->duration(), RoutedPageSlot::slideInMs);
        const QPointer<QQuickItem> legal = slot->page();
        ASSERT_TRUE(legal && legal != team);
        const QPointer<QObject> catalog = legal->property("catalog").value<QObject *>();
        ASSERT_TRUE(catalog);
        // Half the time, half the way: it comes in from the right edge over the team page.
        slide->pause();
        slide->setCurrentTime(RoutedPageSlot::slideInMs / 2);
        EXPECT_NEAR(legal->x(), half(), 1);
        EXPECT_TRUE(team->isVisible());
        screenshot(QStringLiteral("81-2-slide-in-") + QString::fromLatin1(language));
        slide->resume();
        ASSERT_TRUE(runUntil([&] { return slide->state() == QAbstractAnimation::Stopped; }, 5s));
        EXPECT_EQ(legal->x(), 0);
        // Covered, the team page is hidden but alive.
        ASSERT_TRUE(team);
        EXPECT_FALSE(team->isVisible());

        tapWhenShown(*m_window, QStringLiteral("legal.documents.back_button"), 5s);
        EXPECT_TRUE(atLocation(EntityRoute{DemoIds::firstTeam}.location(), 5s)) << location();
        EXPECT_EQ(slot->page(), team.data());
        EXPECT_TRUE(team->isVisible());
        ASSERT_EQ(slide->state(), QAbstractAnimation::Running);
        EXPECT_EQ(slide->duration(), RoutedPageSlot::slideOutMs);
        slide->pause();
        slide->setCurrentTime(RoutedPageSlot::slideOutMs / 2);
        ASSERT_TRUE(legal);
        EXPECT_NEAR(legal->x(), half(), 1);
        screenshot(QStringLiteral("81-2-slide-out-") + QString::fromLatin1(language));
        slide->resume();
        // The popped page goes, with its container; the team page is as the user left it.
        EXPECT_TRUE(runUntil([&] { return !legal && !catalog; }, 5s));
        ASSERT_TRUE(team);
        EXPECT_EQ(grid->property("contentY").toDouble(), 100.0);
        EXPECT_EQ(search->property("text").toString(), QStringLiteral("a"));
    }
    ASSERT_TRUE(translator.setLanguage("de").ok());
}

// A page pushed over a playing workspace keeps the workspace as it was, but not playing unseen:
// its video pauses, and back shows the same workspace, still paused where it stopped.
TEST_F(WayBackTest, APagePushedOverAPlayingWorkspacePausesItsVideoAndBackLeadsToTheSameWorkspace)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::twoCameraSession);
    ASSERT_NE(page, nullptr);
    const QPointer<SceneContainerPageController> workspacePage = page;
    ASSERT_TRUE(
        runUntil([&] { return videoPlays(page) && page->player()->isPlaying(); }, slowStep));
    auto *slot = qobject_cast<RoutedPageSlot *>(findItem(*m_window, "routing.page_slot"));
    ASSERT_NE(slot, nullptr);
    const QPointer<QQuickItem> workspaceItem = slot->page();

    page->openDataSettings();
    ASSERT_TRUE(runUntilShown(QStringLiteral("settings.back_button"), 10s)) << location();
    EXPECT_TRUE(
        runUntil([&] { return workspacePage && !workspacePage->player()->isPlaying(); }, 10s))
        << "the covered workspace plays on";
    ASSERT_TRUE(workspaceItem);
    EXPECT_FALSE(workspaceItem->isVisible());
    const auto stoppedAt = workspacePage->player()->position();

    tapWhenShown(*m_window, QStringLiteral("settings.back_button"), 5s);
    ASSERT_TRUE(runUntil([&] { return slot->page() == workspaceItem.data(); }, 5s)) << location();
    ASSERT_TRUE(workspacePage);
    QTest::qWait(500);
    EXPECT_FALSE(workspacePage->player()->isPlaying()) << "the workspace played again by itself";
    EXPECT_LE(workspacePage->player()->position() - stoppedAt, 300ms);
}
