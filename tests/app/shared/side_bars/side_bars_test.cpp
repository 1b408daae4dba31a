#include "app/shared/side_bars/side_bar_layout.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_item.h"
#include "app/shared/side_bars/side_bar_menu_model.h"
#include "app/shared/side_bars/side_bar_width_preferences.h"
#include "core/async/timer_source.h"
#include "core/platform/in_memory_key_value_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

using Item = SideBarMenuItem;

/// The workspace's shape: a fixed rail 50 wide at the edge, its panels, one with a sub-panel.
std::shared_ptr<Item> workspaceMenu()
{
    auto filter = Item::make("scene_filter", 200, 400);
    auto scene = Item::make(
        "scene", 250, 600,
        {.initialWidth = 320, .children = {filter}, .alignment = SideBarMenuAlignment::Before});
    auto media = Item::make("media", 250, 600);
    auto stats = Item::make("stats", 250, 600);
    return Item::make("rail", 50, 50, {.children = {scene, media, stats}});
}

std::vector<std::string> sideBarIds(const std::vector<std::shared_ptr<Item>> &path)
{
    std::vector<std::string> ids;
    for (const auto &item : path)
        ids.push_back(item->id());
    return ids;
}

std::vector<std::string> sideBarIds(const std::vector<SideBarState> &states)
{
    std::vector<std::string> ids;
    for (const auto &state : states)
        ids.push_back(state.bar.id + (state.closing ? " (closing)" : ""));
    return ids;
}

SideBarState open(const char *id, double width, double min = 100, double max = 500)
{
    return SideBarState{{id, width, min, max}, false, false, width, std::nullopt};
}

} // namespace

TEST(SideBarMenuController, OpenPathPutsAfterItemsNearTheEdgeAndBeforeItemsFarther)
{
    SideBarMenuController controller(workspaceMenu());
    EXPECT_EQ(sideBarIds(controller.openPath()), std::vector<std::string>{"rail"});
    controller.select(std::string("scene_filter"));
    // From the window edge inward: the rail, the filter, then the scene panel by the content.
    EXPECT_EQ(sideBarIds(controller.openPath()),
              (std::vector<std::string>{"rail", "scene_filter", "scene"}));
    EXPECT_TRUE(controller.contains("scene"));
    EXPECT_EQ(controller.currentId(), "scene_filter");
    controller.select(std::string("media"));
    EXPECT_EQ(sideBarIds(controller.openPath()), (std::vector<std::string>{"rail", "media"}));
    // A rail button on an open panel closes it.
    controller.toggle("media");
    EXPECT_EQ(sideBarIds(controller.openPath()), std::vector<std::string>{"rail"});
}

TEST(SideBarMenuController, UnknownIdsChangeNothingAndANewRootClosesEverything)
{
    SideBarMenuController controller(workspaceMenu());
    controller.select(std::string("stats"));
    QSignalSpy changed(&controller, &SideBarMenuController::changed);
    controller.select(std::string("no_such_panel"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(controller.currentId(), "stats");
    EXPECT_EQ(sideBarIds(controller.openPath()), (std::vector<std::string>{"rail", "stats"}));

    controller.setRoot(
        Item::make("box_rail", 50, 50, {.children = {Item::make("cameras", 200, 500)}}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sideBarIds(controller.openPath()), std::vector<std::string>{"box_rail"});
    EXPECT_EQ(controller.currentId(), "box_rail");
    controller.select(std::string("stats"));
    EXPECT_EQ(controller.currentId(), "box_rail");
}

TEST(SideBarMenuController, OfTwoItemsWithOneIdTheLaterInTheWalkWins)
{
    auto deep = Item::make("twin", 300, 300);
    auto first = Item::make("twin", 100, 100, {.children = {}});
    auto holder = Item::make("holder", 200, 400, {.children = {deep}});
    SideBarMenuController controller(Item::make("rail", 50, 50, {.children = {first, holder}}));
    controller.select(std::string("twin"));
    EXPECT_EQ(sideBarIds(controller.openPath()),
              (std::vector<std::string>{"rail", "holder", "twin"}));
}

TEST(SideBarLayout, ResizableBarsShareSeventyPercentOfTheWindowAfterTheFixedOnes)
{
    SideBarMenuController controller(workspaceMenu());
    controller.select(std::string("scene_filter"));
    struct Case
    {
        const char *name;
        double window;
        std::vector<SideBar> expected;
    };
    const Case cases[] = {
        // 0.7 × 1400 − 50 = 930, 465 each: the filter keeps its 400, the scene may grow to 465.
        {"wide",
         1400,
         {{"rail", 50, 50, 50}, {"scene_filter", 200, 200, 400}, {"scene", 320, 250, 465}}},
        // 0.7 × 800 − 50 = 510, 255 each.
        {"medium",
         800,
         {{"rail", 50, 50, 50}, {"scene_filter", 200, 200, 255}, {"scene", 255, 250, 255}}},
        // The share falls below both minimums: each stays at its minimum, without room to resize.
        {"narrow",
         400,
         {{"rail", 50, 50, 50}, {"scene_filter", 200, 200, 200}, {"scene", 250, 250, 250}}},
        {"no width yet",
         0,
         {{"rail", 50, 50, 50}, {"scene_filter", 200, 200, 200}, {"scene", 250, 250, 250}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto bars = buildSideBars(controller.openPath(), c.window, {}, {});
        ASSERT_EQ(bars.size(), c.expected.size());
        for (std::size_t i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(bars[i].id);
            EXPECT_EQ(bars[i].id, c.expected[i].id);
            // 0.7 has no exact binary form.
            EXPECT_NEAR(bars[i].width, c.expected[i].width, 1e-9);
            EXPECT_NEAR(bars[i].minimumWidth, c.expected[i].minimumWidth, 1e-9);
            EXPECT_NEAR(bars[i].maximumWidth, c.expected[i].maximumWidth, 1e-9);
        }
    }
    const auto narrow = buildSideBars(controller.openPath(), 400, {}, {});
    EXPECT_FALSE(narrow[2].isResizable());
}

TEST(SideBarLayout, StartingWidthIsRememberedThenStoredThenInitialThenMinimum)
{
    SideBarMenuController controller(workspaceMenu());
    controller.select(std::string("scene"));
    const auto widthOfScene = [&](std::map<std::string, double> remembered,
                                  std::optional<double> stored) {
        return buildSideBars(controller.openPath(), 2000, remembered,
                             [stored](const std::string &) { return stored; })[1]
            .width;
    };
    EXPECT_EQ(widthOfScene({{"scene", 400}}, 500), 400);
    EXPECT_EQ(widthOfScene({}, 500), 500);
    EXPECT_EQ(widthOfScene({}, std::nullopt), 320);
    EXPECT_EQ(widthOfScene({}, 9000), 600); // clamped to the maximum
    EXPECT_EQ(widthOfScene({}, 10), 250);   // and to the minimum
    controller.select(std::string("media"));
    EXPECT_EQ(buildSideBars(controller.openPath(), 2000, {}, {})[1].width, 250);
}

TEST(SideBarLayout, BarStatesKeepWidthsCloseLeaversAndSwitchTheInnermostInPlace)
{
    // Opening a sub-panel: the open ones keep their widths, the new one comes in.
    auto update = updateSideBarStates(
        {open("rail", 50), open("scene", 333)},
        {{"rail", 50, 50, 50}, {"scene_filter", 200, 200, 400}, {"scene", 320, 250, 600}});
    EXPECT_FALSE(update.inPlaceSwitch);
    EXPECT_EQ(sideBarIds(update.states),
              (std::vector<std::string>{"rail", "scene_filter", "scene"}));
    EXPECT_EQ(update.states[2].width, 333);
    EXPECT_EQ(update.states[2].bar.width, 320);

    // Switching the innermost panel reuses its width and keeps the old content underneath.
    update = updateSideBarStates({open("rail", 50), open("scene", 333)},
                                 {{"rail", 50, 50, 50}, {"media", 250, 250, 600}});
    EXPECT_TRUE(update.inPlaceSwitch);
    EXPECT_EQ(sideBarIds(update.states), (std::vector<std::string>{"rail", "media"}));
    EXPECT_EQ(update.states[1].width, 333);
    EXPECT_TRUE(update.states[1].startOpen);
    EXPECT_EQ(update.states[1].previousContentId, "scene");

    // Closing: the bar stays, marked, until the timer removes it.
    update = updateSideBarStates({open("rail", 50), open("media", 300)}, {{"rail", 50, 50, 50}});
    EXPECT_FALSE(update.inPlaceSwitch);
    EXPECT_EQ(sideBarIds(update.states), (std::vector<std::string>{"rail", "media (closing)"}));

    // Hidden: everything closes.
    update = updateSideBarStates({open("rail", 50), open("media", 300)}, {});
    EXPECT_EQ(sideBarIds(update.states),
              (std::vector<std::string>{"rail (closing)", "media (closing)"}));
}

TEST(SideBarLayout, ADragStopsAtItsLimitsAndIsIgnoredWhenTheBarsWouldNotFit)
{
    std::vector<SideBarState> states{open("rail", 50, 50, 50), open("scene", 300, 250, 465)};
    EXPECT_TRUE(dragSideBar(states, 1, -100, 1400)); // to the left: wider
    EXPECT_EQ(states[1].width, 400);
    EXPECT_TRUE(dragSideBar(states, 1, -500, 1400));
    EXPECT_EQ(states[1].width, 465); // stops at the effective maximum
    EXPECT_TRUE(dragSideBar(states, 1, 1000, 1400));
    EXPECT_EQ(states[1].width, 250); // stops at the minimum
    // 50 + 250 + 200 would exceed 400.
    EXPECT_FALSE(dragSideBar(states, 1, -200, 400));
    EXPECT_EQ(states[1].width, 250);
    EXPECT_FALSE(dragSideBar(states, 7, -10, 1400));
}

TEST(SideBarMenuModel, ClosedBarsLeaveAfterTheAnimationAndReopenAtTheirDraggedWidth)
{
    auto timers = std::make_shared<ManualTimerSource>();
    std::vector<std::pair<std::string, double>> updates;
    SideBarMenuController controller(
        workspaceMenu(), {}, [&](const std::string &id, double w) { updates.emplace_back(id, w); });
    SideBarMenuModel model(controller, timers);
    model.setAvailableWidth(1400);
    controller.select(std::string("media"));
    ASSERT_EQ(model.rowCount(), 2);
    model.drag(1, -60);
    model.endDrag(1);
    EXPECT_EQ(model.states()[1].width, 310);
    EXPECT_EQ(updates, (std::vector<std::pair<std::string, double>>{{"media", 310}}));
    // The rail is fixed: no handle, no drag.
    model.drag(0, -20);
    EXPECT_EQ(model.states()[0].width, 50);

    controller.toggleVisibility();
    EXPECT_EQ(sideBarIds(model.states()),
              (std::vector<std::string>{"rail (closing)", "media (closing)"}));
    timers->advance(199ms);
    EXPECT_EQ(model.rowCount(), 2);
    timers->advance(1ms);
    EXPECT_EQ(model.rowCount(), 0);

    controller.toggleVisibility();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.states()[1].width, 310);
    EXPECT_EQ(model.handleOffset(1), 360);
}

TEST(SideBarMenuModel, ASwitchSlidesOverThePreviousContentForTheAnimationTime)
{
    auto timers = std::make_shared<ManualTimerSource>();
    SideBarMenuController controller(workspaceMenu());
    SideBarMenuModel model(controller, timers);
    model.setAvailableWidth(1400);
    controller.select(std::string("media"));
    timers->advance(200ms);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    controller.select(std::string("stats"));
    EXPECT_EQ(sideBarIds(model.states()), (std::vector<std::string>{"rail", "stats"}));
    EXPECT_EQ(model.states()[1].previousContentId, "media");
    timers->advance(200ms);
    EXPECT_EQ(model.states()[1].previousContentId, std::nullopt);
    EXPECT_EQ(model.states()[1].width, 250);

    // A new root closes every panel; only the new rail stays once the animation is over.
    controller.setRoot(Item::make("box_rail", 50, 50));
    timers->advance(200ms);
    EXPECT_EQ(sideBarIds(model.states()), std::vector<std::string>{"box_rail"});
}

TEST(SideBarWidthPreferences, WidthsAreStoredUnderTheItemsKeyAndReadBack)
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    {
        SideBarWidthPreferences preferences(store);
        preferences.write("scene", 412.5);
        runUntil([&] { return store->getString("SideBarWidth(scene)").has_value(); });
    }
    EXPECT_EQ(store->getString("SideBarWidth(scene)"), "412.5");

    // A new workspace opens the panel at the stored width.
    SideBarWidthPreferences preferences(store);
    SideBarMenuController controller(
        workspaceMenu(), [&](const std::string &id) { return preferences.read(id); },
        [&](const std::string &id, double width) { preferences.write(id, width); });
    SideBarMenuModel model(controller, std::make_shared<ManualTimerSource>());
    model.setAvailableWidth(1400);
    controller.select(std::string("scene"));
    EXPECT_EQ(model.states()[1].width, 412.5);

    ASSERT_TRUE(runTask(store->setString("SideBarWidth(media)", "wide")).ok());
    EXPECT_EQ(preferences.read("media"), std::nullopt);
    ASSERT_TRUE(runTask(store->setString("SideBarWidth(media)", "nan")).ok());
    EXPECT_EQ(preferences.read("media"), std::nullopt);
    EXPECT_EQ(SideBarWidthPreferences(nullptr).read("scene"), std::nullopt);
}
