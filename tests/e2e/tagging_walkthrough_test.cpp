#include "tests/e2e/demo_walkthrough_fixture.h"

#include <QQuickItem>

#include <functional>
#include <set>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *blockTag = "tagdef_demo_block";

/// The coach tags the live match on the live tagging board, then names, re-tags and deletes the
/// scene in the workspace's scene menu; every step reaches the cloud.
class TaggingWalkthroughTest : public DemoWalkthroughTest
{
protected:
    static const Scene *sceneOf(const SceneContainerPageController *page, const std::string &id)
    {
        if (const auto *loaded = loadedState(page))
            for (const auto &event : loaded->session().events)
                if (const auto *scene = std::get_if<Scene>(&event); scene && scene->uuid == id)
                    return scene;
        return nullptr;
    }
    /// The set elements the App added to (or, with `removed`, took from) the document's set
    /// `name` at the cloud.
    std::set<std::string> uploadedSetChanges(const std::string &documentId, const std::string &name,
                                             bool removed = false) const
    {
        std::set<std::string> elements;
        for (const auto &operation : uploadedOperations(documentId)) {
            const auto type = operation.value("type", "");
            if (operation.value("set", "") == name &&
                (removed ? type.find("remove") != std::string::npos
                         : type.find("add") != std::string::npos))
                elements.insert(operation.value("element", ""));
        }
        return elements;
    }
    /// Taps the visible button that reads `text`: a dialog's standard buttons carry no key.
    void tapButtonReading(const QString &text)
    {
        QQuickItem *button = nullptr;
        // A popup's items hang below the window's overlay in the item tree.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->isVisible() && item->isEnabled() && item->inherits("QQuickAbstractButton") &&
                item->property("text").toString() == text)
                button = item;
            for (auto *child : item->childItems())
                walk(child);
        };
        ASSERT_TRUE(runUntil(
            [&] {
                button = nullptr;
                walk(m_window->contentItem());
                return button != nullptr;
            },
            5s))
            << text.toStdString();
        clickCentre(*m_window, *button);
        QTest::qWait(150);
    }
};

} // namespace

TEST_F(TaggingWalkthroughTest, TheCoachTagsAScenesLengthNamesItChangesItsTagsAndDeletesIt)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::liveSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep));
    const auto before = sceneIds(page);

    // The board from the workspace's rail (offered while the session is live); a match of the
    // club's sport opens on its events, the tags are one tap away. In the standard mode tags are
    // chosen first and a length button makes the scene.
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.live_tagging_button"), 10s);
    ASSERT_TRUE(runUntil([&] { return page->liveTagging() != nullptr; }, 10s));
    auto *board = page->liveTagging();
    ASSERT_NO_FATAL_FAILURE(showBoardTags(*board, false));
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.tag.") + DemoIds::counterTag, 5s);
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.tag.") + blockTag, 5s);
    EXPECT_TRUE(runUntil([&] { return board->selectedCount() == 2; }, 5s))
        << board->selectedCount();
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("journey_tagging_01_chosen")));
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.duration_button.10"), 5s);

    // The scene of ten seconds with both tags is in the list and at the cloud.
    const auto created = awaitNewScene(page, before);
    ASSERT_FALSE(created.empty()) << "no scene was made";
    const auto *scene = sceneOf(page, created);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->duration, 10s);
    std::set<std::string> tags;
    for (const auto &tag : scene->tags)
        tags.insert(tag.uuid);
    EXPECT_EQ(tags, (std::set<std::string>{DemoIds::counterTag, blockTag}));
    EXPECT_TRUE(runUntil([&] { return uploadedValue(created, "durationMs") == 10000; }, slowStep))
        << uploadedValue(created, "durationMs").dump();
    EXPECT_EQ(uploadedSetChanges(created, "tags"),
              (std::set<std::string>{DemoIds::counterTag, blockTag}));
    EXPECT_EQ(board->selectedCount(), 0) << "the choice is cleared for the next scene";
    screenshot(QStringLiteral("journey_tagging_02_scene_made"));
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.close_button"), 5s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shows(QStringLiteral("session.live_tagging.page")); }, 5000));

    // In the scene menu the scene's card leads to its properties: a name and another tag.
    runTask(page->player()->pause());
    if (!shows(QStringLiteral("scene_container.menu.scene_menu")))
        tapWhenShown(*m_window, QStringLiteral("scene_container.menu.scenes_button"), 10s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.scene_menu"), 5s));
    const auto card = QString::fromStdString(created);
    // A selected card shows its actions; a tap on it would clear the selection.
    ASSERT_TRUE(runUntilShown(QStringLiteral("session.scenes.select_event.") + card, 10s));
    if (!shows(QStringLiteral("session.scenes.scene_more_button.") + card))
        tapWhenShown(*m_window, QStringLiteral("session.scenes.select_event.") + card, 5s);
    tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_more_button.") + card, 5s);
    tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_edit_button"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.event_editing"), 5s));
    type(QStringLiteral("session.scene_edit.name_field"), QStringLiteral("Konter über links"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    EXPECT_TRUE(
        runUntil([&] { return uploadedValue(created, "title") == "Konter über links"; }, slowStep))
        << uploadedValue(created, "title").dump();
    tapWhenShown(*m_window, QStringLiteral("session.tag_selection.tag.") + blockTag, 5s);
    tapWhenShown(*m_window, QStringLiteral("session.tag_selection.tag.") + DemoIds::goalTag, 5s);
    EXPECT_TRUE(runUntil(
        [&] {
            const auto *edited = sceneOf(page, created);
            if (!edited || edited->name != "Konter über links")
                return false;
            std::set<std::string> now;
            for (const auto &tag : edited->tags)
                now.insert(tag.uuid);
            return now == std::set<std::string>{DemoIds::counterTag, DemoIds::goalTag};
        },
        10s));
    EXPECT_TRUE(runUntil(
        [&] {
            return uploadedSetChanges(created, "tags", true).contains(blockTag) &&
                   uploadedSetChanges(created, "tags").contains(DemoIds::goalTag);
        },
        slowStep))
        << "the tag change did not reach the cloud";
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("journey_tagging_03_edited")));

    // The card's edit item again ends the editing; deleted from the card after the question,
    // the scene leaves the list and is deleted at the cloud.
    auto *menu = page->containerMenu()->sceneMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->editing());
    tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_more_button.") + card, 5s);
    tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_edit_button"), 5s);
    ASSERT_TRUE(runUntil([&] { return !menu->editing(); }, 5s));
    if (!shows(QStringLiteral("session.scenes.scene_more_button.") + card))
        tapWhenShown(*m_window, QStringLiteral("session.scenes.select_event.") + card, 5s);
    QTest::qWait(300);
    tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_more_button.") + card, 5s);
    tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_delete_button"), 5s);
    screenshot(QStringLiteral("journey_tagging_04_delete_question"));
    ASSERT_NO_FATAL_FAILURE(tapButtonReading(QStringLiteral("Löschen")));
    EXPECT_TRUE(runUntil([&] { return !sceneIds(page).contains(created); }, 10s))
        << "the deleted scene is still listed";
    EXPECT_TRUE(runUntil([&] { return uploadedValue(created, "deleted") == true; }, slowStep))
        << "the deletion did not reach the cloud";
    screenshot(QStringLiteral("journey_tagging_05_deleted"));
}

// The window's close during a start/stop run asks first: "keep tagging" leaves the run running
// and the window open, "stop and save" makes the run's scene and then closes the window.
TEST_F(TaggingWalkthroughTest, ClosingTheWindowDuringARunAsksAndEachAnswerDoesWhatItSays)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::liveSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    const auto before = sceneIds(page);
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.live_tagging_button"), 10s);
    ASSERT_TRUE(runUntil([&] { return page->liveTagging() != nullptr; }, 10s));
    auto *board = page->liveTagging();
    ASSERT_NO_FATAL_FAILURE(showBoardTags(*board, false));
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.tag.") + DemoIds::goalTag, 5s);
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.start_stop_button"), 5s);
    ASSERT_TRUE(runUntil([&] { return board->runOpen(); }, 5s));
    QTest::qWait(1200);

    const QString question = QStringLiteral("session.live_tagging.close_question.text");
    m_window->close();
    ASSERT_TRUE(runUntilShown(question, 5s)) << "the close went by without a word";
    EXPECT_TRUE(m_window->isVisible());
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_tagging_06_close_question")));

    // Keep tagging: the question goes, the run and the window stay.
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.close_question.keep_button"), 5s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(question); }, 3000));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(board->runOpen());
    EXPECT_EQ(sceneIds(page), before);

    // Escape answers as "keep tagging" does.
    m_window->close();
    ASSERT_TRUE(runUntilShown(question, 5s));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(question); }, 3000));
    EXPECT_TRUE(board->runOpen());
    EXPECT_TRUE(m_window->isVisible());

    // Stop and save: the run's scene is stored with its tag, then the window closes.
    m_window->close();
    ASSERT_TRUE(runUntilShown(question, 5s));
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.close_question.save_button"), 5s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, 10000))
        << "the window stayed open after the scene was saved";
    const auto created = awaitNewScene(page, before);
    ASSERT_FALSE(created.empty()) << "the running scene was not saved";
    const auto *scene = sceneOf(page, created);
    ASSERT_NE(scene, nullptr);
    EXPECT_GE(scene->duration, 1s);
    ASSERT_EQ(scene->tags.size(), 1u);
    EXPECT_EQ(scene->tags.front().uuid, DemoIds::goalTag);
}
