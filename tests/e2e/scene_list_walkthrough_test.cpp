#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/scene_container/view/menu/scene_menu_row.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "video_player/view/player_control_model.h"
#include "video_player/view/seek_bar_overlay_model.h"

#include <set>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The coach narrows the derby's scene list in the workspace's side bar and plays what is left.
class SceneListWalkthroughTest : public DemoWalkthroughTest
{
protected:
    /// The ids of the rows of `kind` the list shows, in its order.
    static std::vector<std::string> rowIds(const SceneMenuController &menu, SceneMenuRowKind kind)
    {
        std::vector<std::string> ids;
        for (const auto &value : menu.rows()->rows()) {
            const auto row = value.value<SceneMenuRow>();
            if (row.kind == kind)
                ids.push_back(row.id.toStdString());
        }
        return ids;
    }
    static std::set<std::string> sceneRows(const SceneMenuController &menu)
    {
        const auto ids = rowIds(menu, SceneMenuRowKind::Scene);
        return {ids.begin(), ids.end()};
    }
    /// The derby's scenes that pass `keep`, by the session the page loaded.
    template <typename Keep>
    static std::set<std::string> scenesWhere(const SceneContainerPageController *page, Keep keep)
    {
        std::set<std::string> ids;
        if (const auto *loaded = loadedState(page))
            for (const auto &event : loaded->session().events)
                if (const auto *scene = std::get_if<Scene>(&event); scene && keep(*scene))
                    ids.insert(scene->uuid);
        return ids;
    }
    static bool hasTagOf(const Scene &scene, const std::set<std::string> &tags)
    {
        return std::any_of(scene.tags.begin(), scene.tags.end(),
                           [&](const Tag &tag) { return tags.contains(tag.uuid); });
    }
};

} // namespace

// Off until the WebSocket objects it leaves behind at exit (LeakSanitizer, indirect only) and its
// flakiness under a slow unwinder are found; see HACKING.
TEST_F(SceneListWalkthroughTest, TheCoachFiltersTheDerbysScenesByTagCategoryAndFavouriteAndPlaysOne)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::twoCameraSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep));
    // Paused, so that the list stays where the taps put it.
    runTask(page->player()->pause());
    if (!shows(QStringLiteral("scene_container.menu.scene_menu")))
        tapWhenShown(*m_window, QStringLiteral("scene_container.menu.scenes_button"), 10s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.scene_menu"), 5s));
    ASSERT_TRUE(page->containerMenu() && page->containerMenu()->sceneMenu());
    auto &menu = *page->containerMenu()->sceneMenu();

    // Unfiltered, the list holds every scene of the derby and its match events.
    const auto all = scenesWhere(page, [](const Scene &) { return true; });
    ASSERT_GE(all.size(), 60u);
    ASSERT_TRUE(runUntil([&] { return sceneRows(menu) == all; }, 10s)) << sceneRows(menu).size();
    const auto actions = rowIds(menu, SceneMenuRowKind::Action).size();
    EXPECT_GT(actions, 0u) << "the match events are listed";

    // A tag: only the goals remain.
    tapWhenShown(*m_window, QStringLiteral("session.scenes.tag_filter_button"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.scene_filter"), 5s));
    tapWhenShown(*m_window, QStringLiteral("session.tag_selection.tag.") + DemoIds::goalTag, 5s);
    const auto goals =
        scenesWhere(page, [&](const Scene &scene) { return hasTagOf(scene, {DemoIds::goalTag}); });
    ASSERT_FALSE(goals.empty());
    ASSERT_LT(goals.size(), all.size());
    EXPECT_TRUE(runUntil([&] { return sceneRows(menu) == goals; }, 5s))
        << sceneRows(menu).size() << " of " << goals.size();
    EXPECT_TRUE(menu.tagFilterActive());
    // "n von m Szenen" above the list.
    EXPECT_TRUE(menu.countLine().startsWith(QString::number(goals.size()) + QStringLiteral(" ")))
        << menu.countLine().toStdString();
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("journey_filter_01_tag")));

    // Another category as a whole instead: every scene with a tag of the defence.
    tapWhenShown(*m_window, QStringLiteral("session.tag_selection.tag.") + DemoIds::goalTag, 5s);
    tapWhenShown(*m_window,
                 QStringLiteral("session.tag_selection.category_toggle.tagcat_demo_defence"), 5s);
    const auto defence = scenesWhere(page, [&](const Scene &scene) {
        return std::any_of(scene.tags.begin(), scene.tags.end(), [](const Tag &tag) {
            return tag.category.uuid == "tagcat_demo_defence";
        });
    });
    ASSERT_FALSE(defence.empty());
    EXPECT_TRUE(runUntil([&] { return sceneRows(menu) == defence; }, 5s))
        << sceneRows(menu).size() << " of " << defence.size();
    screenshot(QStringLiteral("journey_filter_02_category"));

    // The filter's delete button lists everything again; its close button leaves the scenes.
    tapWhenShown(*m_window, QStringLiteral("session.filter.delete_button"), 5s);
    EXPECT_TRUE(runUntil([&] { return sceneRows(menu) == all; }, 5s));
    EXPECT_FALSE(menu.tagFilterActive());
    tapWhenShown(*m_window, QStringLiteral("session.filter.close_button"), 5s);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !shows(QStringLiteral("scene_container.menu.scene_filter")); }, 5000));

    // A tap on a scene's card selects it and plays the video from its start.
    const auto listed = rowIds(menu, SceneMenuRowKind::Scene);
    ASSERT_GE(listed.size(), 6u);
    const auto chosen = listed[5];
    const Scene *scene = nullptr;
    for (const auto &event : loadedState(page)->session().events)
        if (const auto *candidate = std::get_if<Scene>(&event);
            candidate && candidate->uuid == chosen)
            scene = candidate;
    ASSERT_NE(scene, nullptr);
    const auto media = loadedState(page)->selectedMedia;
    ASSERT_TRUE(media.has_value());
    const auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
        media->positionForSessionTime(scene->startTime));
    ASSERT_GT(start, 3s) << "the chosen scene starts well into the video";
    tapWhenShown(*m_window, QString::fromStdString("session.scenes.select_event." + chosen), 5s);
    EXPECT_TRUE(runUntil(
        [&] {
            const auto *loaded = loadedState(page);
            return loaded && loaded->selectedEvent == chosen;
        },
        5s));
    EXPECT_TRUE(runUntil(
        [&] {
            const auto at = page->player()->position();
            return at >= start - 1s && at <= start + 3s;
        },
        10s))
        << "at " << page->player()->position().count() << " ms, the scene starts at "
        << start.count() << " ms";
    screenshot(QStringLiteral("journey_filter_03_scene_selected"));

    // The selected card marks the scene as a favourite, which the cloud then holds; the
    // favourites filter lists only it.
    tapWhenShown(*m_window,
                 QString::fromStdString("session.scenes.scene_favorite_button." + chosen), 5s);
    EXPECT_TRUE(runUntil([&] { return uploadedValue(chosen, "favorite") == true; }, slowStep))
        << "the favourite did not reach the cloud";
    tapWhenShown(*m_window, QStringLiteral("session.scenes.favorite_filter_button"), 5s);
    EXPECT_TRUE(runUntil([&] { return sceneRows(menu) == std::set<std::string>{chosen}; }, 5s))
        << sceneRows(menu).size();
    EXPECT_TRUE(menu.favoritesActive());
    screenshot(QStringLiteral("journey_filter_04_favourites"));
    tapWhenShown(*m_window, QStringLiteral("session.scenes.favorite_filter_button"), 5s);
    EXPECT_TRUE(runUntil([&] { return sceneRows(menu) == all; }, 5s));

    // The clock button takes the match events out of the list and back.
    tapWhenShown(*m_window, QStringLiteral("session.scenes.clock_filter_button"), 5s);
    EXPECT_TRUE(runUntil([&] { return rowIds(menu, SceneMenuRowKind::Action).empty(); }, 5s));
    EXPECT_EQ(sceneRows(menu), all);
    tapWhenShown(*m_window, QStringLiteral("session.scenes.clock_filter_button"), 5s);
    EXPECT_TRUE(
        runUntil([&] { return rowIds(menu, SceneMenuRowKind::Action).size() == actions; }, 5s));
}

namespace {

/// The derby as a club tags a whole match: two cameras, 90 minutes, about 1,200 scenes.
class DerbyWalkthroughTest : public DemoWalkthroughTest
{
protected:
    DerbyWalkthroughTest() : DemoWalkthroughTest({.matchMinutes = 90}) {}

    /// A shown item of that key: every icon and every card has its own bubble and menu.
    QQuickItem *shownItem(const QString &key) const
    {
        for (auto *found : m_window->findChildren<QQuickItem *>(key))
            if (found->isVisible())
                return found;
        return findShownInItems(m_window->contentItem(), key);
    }
};

} // namespace

TEST_F(DerbyWalkthroughTest,
       TheCoachReadsTheSeekBarOfAWholeMatchAndTheListHoldsStillUnderThePointer)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::twoCameraSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep));
    ASSERT_GE(sceneIds(page).size(), 1000u);
    if (!shows(QStringLiteral("scene_container.menu.scene_menu")))
        tapWhenShown(*m_window, QStringLiteral("scene_container.menu.scenes_button"), 10s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.scene_menu"), 10s));
    auto &menu = *page->containerMenu()->sceneMenu();

    // The seek bar draws the match's scenes as a few dozen icons with their counts, not as a
    // strip of a thousand.
    auto *overlay = page->controls()->overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(runUntil([&] { return overlay->rowCount() > 10; }, 10s));
    int drawn = 0;
    int merged = 0;
    for (int row = 0; row < overlay->rowCount(); ++row) {
        const auto at = overlay->index(row);
        if (!overlay->data(at, SeekBarOverlayModel::ShownRole).toBool())
            continue;
        ++drawn;
        merged += overlay->data(at, SeekBarOverlayModel::CountRole).toInt();
    }
    EXPECT_LE(drawn, 80) << "icons drawn";
    EXPECT_GE(merged, 1000) << "every listed scene is in one of them";

    // The pointer over an icon names the scene under it; a click selects that one.
    if (!page->controls()->controlsVisible())
        page->controls()->toggleControls();
    const auto middle = overlay->index(overlay->rowCount() / 2);
    const auto key = QStringLiteral("video_player.seek_bar.icon.") +
                     overlay->data(middle, SeekBarOverlayModel::ItemIdRole).toString();
    ASSERT_TRUE(runUntilShown(key, 5s));
    auto *icon = findItem(*m_window, key);
    const auto centre = icon->mapToScene(QPointF(icon->width() / 2, icon->height() / 2));
    QTest::mouseMove(m_window.get(), centre.toPoint() + QPoint(-3, 0));
    QTest::mouseMove(m_window.get(), centre.toPoint());
    // Every icon has its bubble; the one shown is the hovered icon's.
    ASSERT_TRUE(runUntil(
        [&] { return shownItem(QStringLiteral("video_player.seek_bar.icon_hover")) != nullptr; },
        5s));
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_derby_01_seek_bar_hover")));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    const auto selected = [&]() -> std::optional<std::string> {
        const auto *loaded = loadedState(page);
        return loaded ? loaded->selectedEvent : std::nullopt;
    };
    ASSERT_TRUE(runUntil([&] { return selected().has_value(); }, 5s));
    const auto *loaded = loadedState(page);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(
        std::any_of(loaded->session().events.begin(), loaded->session().events.end(),
                    [&](const SessionEvent &e) { return sessionEventUuid(e) == *selected(); }));
    // A scene of its own for the card menu below.
    const auto chosen = *std::next(sceneIds(page).begin(), 600);
    menu.selectEvent(QString::fromStdString(chosen));
    ASSERT_TRUE(runUntil([&] { return selected() == std::optional(chosen); }, 5s));

    // Over the list, the rows stay put while the match plays on; the selected card's menu
    // opens under the pointer instead of the list moving on.
    runTask(page->player()->play());
    const auto cardId = QString::fromStdString(*selected());
    const auto more = QStringLiteral("session.scenes.scene_more_button.") + cardId;
    ASSERT_TRUE(runUntilShown(more, 10s));
    auto *button = findItem(*m_window, more);
    const auto onButton =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseMove(m_window.get(), onButton);
    ASSERT_TRUE(runUntil(
        [&] { return menu.autoFollow().phase() == SceneMenuAutoFollow::Phase::Paused; }, 5s));
    const auto rowBefore = menu.rows()->indexOf(cardId);
    const auto yBefore = button->mapToScene({0, 0}).y();
    QTest::qWait(3000);
    EXPECT_EQ(menu.rows()->indexOf(cardId), rowBefore);
    EXPECT_DOUBLE_EQ(button->mapToScene({0, 0}).y(), yBefore) << "the row under the pointer moved";
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, onButton);
    // Every card has its menu; the one shown is the selected card's.
    EXPECT_TRUE(runUntil(
        [&] { return shownItem(QStringLiteral("session.scenes.scene_share_button")) != nullptr; },
        5s))
        << "the menu opened";
    EXPECT_EQ(selected(), std::optional(cardId.toStdString())) << "the selection stayed";
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_derby_02_card_menu")));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
}
