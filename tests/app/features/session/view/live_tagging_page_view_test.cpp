/*
 * Drives the live tagging page through its visible controls and checks the scenes, notices,
 * preferences and surfaces that come out. A test opens a controller, shows the page, clicks items
 * by key and moves a manual clock; the scenes asked for collect in m_scenes in the order of their
 * creation. Two kinds of time are at work: advance() moves the page's clock, while QTest::qWait
 * spends real time so that the window catches up. Where a page is to start with certain
 * preferences or a certain session, these are put in place before openController.
 */
#include "app/shared/views/lists/keyed_rows_model.h"
#include "tests/app/features/session/view/session_tagging_view_fixture.h"
#include "tests/fakes/fake_sport_engine_cubit.h"

#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <string_view>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Adds nothing to the shared tagging fixture and gives the tests here a suite name of their own.
class LiveTaggingPageViewTest : public SessionTaggingViewTest
{
};

} // namespace

TEST_F(LiveTaggingPageViewTest, ADurationEndsTheSceneAtTheSelectionAndARunLastsUntilStop)
{
    openController();
    show("de", false);
    EXPECT_TRUE(shows("session.live_tagging.tag.t_goal"));
    EXPECT_FALSE(shows("session.live_tagging.tag.t_meta"));
    EXPECT_FALSE(shows("session.live_tagging.selection_hint"));

    // A tag chosen at 12:00:00, the 10 s button pressed at 12:00:05: the scene ends at the choice.
    click("session.live_tagging.tag.t_goal");
    EXPECT_TRUE(shows("session.live_tagging.selection_hint"));
    EXPECT_TRUE(shows("session.live_tagging.tag_count_badge"));
    advance(5s);
    click("session.live_tagging.duration_button.10");
    ASSERT_EQ(m_scenes.size(), 1u);
    // The choice fixes the end and the length fixes the start: 12:00:00 less 10 s is 11:59:50.
    // Counted from the press it would be 11:59:55.
    EXPECT_EQ(m_scenes[0].startTime, noon - 10s);
    EXPECT_EQ(m_scenes[0].duration, 10s);
    EXPECT_EQ(m_scenes[0].tags, std::vector<std::string>{"t_goal"});
    EXPECT_EQ(m_controller->selectedCount(), 0);
    EXPECT_FALSE(shows("session.live_tagging.selection_hint"));

    // Nothing chosen: a tagless scene ending now.
    click("session.live_tagging.duration_button.5");
    ASSERT_EQ(m_scenes.size(), 2u);
    // Without a choice the press itself is the end: it is 12:00:05, and less 5 s the scene starts
    // at 12:00:00.
    EXPECT_EQ(m_scenes[1].startTime, noon + 5s - 5s);
    EXPECT_TRUE(m_scenes[1].tags.empty());

    // Start, a tag on the way, Stop 12.3 s later: one scene from the start for 12.3 s, with the
    // tags chosen at the stop. The label keeps 12.3 for 600 ms, then says Start again.
    const auto runStart = now();
    click("session.live_tagging.start_stop_button");
    click("session.live_tagging.tag.t_win");
    click("session.live_tagging.tag.t_press");
    // During a run the lengths are locked and the hint stays away although two tags are chosen,
    // because the run decides on start and length.
    EXPECT_FALSE(visibleItem("session.live_tagging.duration_button.10")->isEnabled());
    EXPECT_FALSE(shows("session.live_tagging.selection_hint"));
    // 123 steps of 100 ms make 12300 ms. Small steps move the clock as a run would, rather than in
    // one jump.
    for (int i = 0; i < 123; ++i)
        m_timers->advance(100ms);
    QTest::qWait(20);
    EXPECT_EQ(m_controller->elapsedMs(), 12300);
    screenshotsInEveryLanguageAndTheme("live_tagging_running");
    click("session.live_tagging.start_stop_button");
    ASSERT_EQ(m_scenes.size(), 3u);
    // The screenshots in between do not move the manual clock, so start and length still match the
    // loop above.
    EXPECT_EQ(m_scenes[2].startTime, runStart);
    EXPECT_EQ(m_scenes[2].duration, 12300ms);
    EXPECT_EQ(m_scenes[2].tags, (std::vector<std::string>{"t_win", "t_press"}));
    // The scene is stored at once, yet running() holds until the label's time is over. To learn
    // whether a run is still open, runOpen() is the one to ask: it is false straight after the
    // stop, as the test of the window's close shows.
    EXPECT_TRUE(m_controller->running());
    advance(599ms);
    EXPECT_TRUE(m_controller->running()) << "the stopped label stays for 600 ms";
    EXPECT_FALSE(visibleItem("session.live_tagging.duration_button.10")->isEnabled());
    advance(1ms);
    EXPECT_FALSE(m_controller->running());
    EXPECT_TRUE(visibleItem("session.live_tagging.duration_button.10")->isEnabled());

    // A selection ready to go, then the screenshots of the board.
    click("session.live_tagging.tag.t_shot");
    click("session.live_tagging.category_header.cat_set");
    screenshotsInEveryLanguageAndTheme("live_tagging_selection");
}

TEST_F(LiveTaggingPageViewTest, ClearQuickModeAndTheSessionsEndDropARunWithoutAScene)
{
    struct Case
    {
        const char *name;
        std::function<void()> drop;
    };
    const Case cases[] = {
        {"clear", [this] { click("session.live_tagging.clear_button"); }},
        {"quick mode", [this] { click("session.live_tagging.quick_mode_toggle"); }},
        {"session end", [this] { sendSession(true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round begins with a session that has not ended, so the cases do not depend on their
        // order.
        sendSession(false);
        openController();
        show("de", false);
        click("session.live_tagging.tag.t_goal");
        click("session.live_tagging.start_stop_button");
        advance(3s);
        c.drop();
        QTest::qWait(20);
        EXPECT_FALSE(m_controller->running());
        EXPECT_EQ(m_controller->selectedCount(), 0);
        advance(1s);
        EXPECT_TRUE(m_scenes.empty());
        // Compared as text; comparing two const char pointers would compare addresses.
        if (std::string_view(c.name) == "session end") {
            EXPECT_TRUE(shows("session.live_tagging.session_ended_close_button"));
            screenshot("live_tagging_session_ended_de_light");
            click("session.live_tagging.session_ended_close_button");
            QTest::qWait(20);
            EXPECT_FALSE(liveTagging());
        }
        // Quick mode is kept in the preferences, which outlive the controller. Left on, it would
        // make the next round's page open without the start button.
        if (m_controller->quickMode())
            m_controller->toggleQuickMode();
        closeWindow();
        m_controller.reset();
    }
}

TEST_F(LiveTaggingPageViewTest, ALostRightTurnsTheRunIntoOneSceneWithOneNoticeAndCloses)
{
    openController();
    show("de", false);
    click("session.live_tagging.tag.t_goal");
    click("session.live_tagging.start_stop_button");
    advance(4s);
    // Loss, return, loss: the first loss ends the run after 4 s, and the scene and the notice
    // below stay single.
    m_controller->setMayTag(false);
    m_controller->setMayTag(true);
    m_controller->setMayTag(false); // a second loss on the same page does nothing more
    // No time passes here; the call gives work that is due at once its turn.
    advance(0ms);
    ASSERT_EQ(m_scenes.size(), 1u);
    EXPECT_EQ(m_scenes[0].startTime, noon);
    EXPECT_EQ(m_scenes[0].duration, 4s);
    EXPECT_EQ(m_scenes[0].tags, std::vector<std::string>{"t_goal"});
    const auto visible = m_notices.visible();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].id, "live-tagging-right-lost");
    EXPECT_EQ(visible[0].title, std::optional<std::string>("Taggen nicht mehr erlaubt"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(liveTagging());
    // Unlike after a press on Stop, no 600 ms have to pass: running() is already false.
    EXPECT_FALSE(m_controller->running());

    // Opened without the right: closed after the first frame, without a scene.
    m_page->add(SessionPageLiveTaggingToggled{true});
    // The old notice is taken away so that the one counted at the end can only come from the
    // second opening.
    m_notices.remove("live-tagging-right-lost");
    closeWindow();
    m_controller.reset();
    openController(false);
    show("de", false);
    advance(0ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_scenes.size(), 1u);
    EXPECT_EQ(m_notices.visible().size(), 1u);
    EXPECT_FALSE(liveTagging());
}

TEST_F(LiveTaggingPageViewTest, QuickModeMakesOneTagScenesOfTheChosenLength)
{
    // Both values are stored before the controller is made, which then starts with them. The
    // length is kept as text in milliseconds: "20000" is 20 s.
    ASSERT_TRUE(runTask(m_preferences->setString("initial_scene_duration", "20000")).ok());
    ASSERT_TRUE(runTask(m_preferences->setString("live_tagging_quick_mode", "true")).ok());
    openController();
    show("de", false);
    EXPECT_TRUE(shows("session.live_tagging.quick_bar"));
    EXPECT_TRUE(m_controller->quickDuration() == 20);
    EXPECT_FALSE(shows("session.live_tagging.start_stop_button"));
    EXPECT_FALSE(shows("session.live_tagging.category_counter.cat_attack"));

    click("session.live_tagging.tag.t_free");
    ASSERT_EQ(m_scenes.size(), 1u);
    EXPECT_EQ(m_scenes[0].startTime, noon - 20s);
    EXPECT_EQ(m_scenes[0].duration, 20s);
    EXPECT_EQ(m_scenes[0].tags, std::vector<std::string>{"t_free"});
    EXPECT_EQ(m_controller->selectedCount(), 0) << "the selection stays as it was";
    // A second tap on the same tag within the repeat window is the same press; another tag, or
    // the same one once the window has passed, is a scene of its own.
    click("session.live_tagging.tag.t_free");
    // One millisecond short of the window, counted from the first tap. The tap before it, at the
    // same instant as the first, must not have made a scene either.
    advance(LiveTaggingPageController::quickTapRepeatWindow - 1ms);
    click("session.live_tagging.tag.t_free");
    EXPECT_EQ(m_scenes.size(), 1u) << "a double tap makes one scene";
    // The window belongs to a tag and not to the board: another tag gets its scene inside it.
    click("session.live_tagging.tag.t_10");
    ASSERT_EQ(m_scenes.size(), 2u);
    EXPECT_EQ(m_scenes[1].tags, std::vector<std::string>{"t_10"});
    // The window less 1 ms plus this 1 ms is the full window since the first tap, so t_free counts
    // again.
    advance(1ms);
    click("session.live_tagging.tag.t_free");
    ASSERT_EQ(m_scenes.size(), 3u);
    EXPECT_EQ(m_scenes[2].tags, std::vector<std::string>{"t_free"});
    // Keeps the first scene alone, so that the next one stands at index 1.
    m_scenes.erase(m_scenes.begin() + 1, m_scenes.end());
    click("session.live_tagging.category_header.cat_set");
    EXPECT_EQ(m_controller->selectedCount(), 0) << "headers ignore taps in quick mode";

    click("session.live_tagging.quick_duration_chip.5");
    // The write may finish after the click has returned, so the event loop runs for a moment
    // before the stored value is read.
    QTest::qWait(20);
    EXPECT_EQ(m_preferences->values().at("initial_scene_duration"), "5000");
    click("session.live_tagging.tag.t_goal");
    ASSERT_EQ(m_scenes.size(), 2u);
    EXPECT_EQ(m_scenes[1].duration, 5s);
    screenshotsInEveryLanguageAndTheme("live_tagging_quick");

    click("session.live_tagging.quick_mode_toggle");
    QTest::qWait(20);
    EXPECT_EQ(m_preferences->values().at("live_tagging_quick_mode"), "false");
    EXPECT_TRUE(shows("session.live_tagging.start_stop_button"));
}

TEST_F(LiveTaggingPageViewTest, TheActionBarWidensFrom620Pixels)
{
    openController();
    struct Case
    {
        int width;
        const char *bar;
    };
    // The two sides of the limit, 619 and 620, and then 420: the bar has to turn narrow again
    // after having been wide. The last width is also the one of the screenshot.
    const Case cases[] = {{619, "session.live_tagging.narrow_bar"},
                          {620, "session.live_tagging.wide_bar"},
                          {420, "session.live_tagging.narrow_bar"}};
    show("de", false, 700, 640);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        EXPECT_TRUE(shows(QString::fromLatin1(c.bar)));
        EXPECT_TRUE(shows("session.live_tagging.start_stop_button"));
        EXPECT_TRUE(shows("session.live_tagging.clear_button"));
    }
    screenshot("live_tagging_narrow_de_light");
}

TEST_F(LiveTaggingPageViewTest, TheFocusChipsNarrowTheBoardAndTheResetShowsEveryCategory)
{
    openController();
    show("de", false);
    EXPECT_TRUE(shows("session.tagging_focus.chip.cat_attack"));
    EXPECT_FALSE(shows("session.tagging_focus.hidden_count"));
    EXPECT_FALSE(shows("session.tagging_focus.reset"));
    click("session.live_tagging.tag.t_win");

    // Only the attack: two categories hidden, the defence tag leaves the selection.
    m_focus.stored.add({"cat_attack"});
    QTest::qWait(50);
    // Three categories less the one in focus leave two hidden ones.
    EXPECT_EQ(textOf("session.tagging_focus.hidden_count"), "+2 ausgeblendet");
    EXPECT_TRUE(shows("session.tagging_focus.reset"));
    EXPECT_FALSE(shows("session.live_tagging.tag.t_win"));
    // A tag that the board no longer shows is no longer selected either, so it cannot slip unseen
    // into the next scene.
    EXPECT_EQ(m_controller->selectedCount(), 0);
    EXPECT_EQ(m_controller->anchorMs(), 0) << "an emptied selection loses its moment";
    screenshotsInEveryLanguageAndTheme("live_tagging_focus");

    click("session.tagging_focus.reset");
    QTest::qWait(50);
    EXPECT_TRUE(shows("session.live_tagging.tag.t_win"));
    EXPECT_FALSE(shows("session.tagging_focus.reset"));
}

TEST_F(LiveTaggingPageViewTest, ASessionWithoutTagsStillMakesTaglessScenes)
{
    // A session under the id session_1 that carries no tags; the events are processed so that it
    // has arrived before the page opens.
    Session session;
    session.sessionId = "session_1";
    session.startTime = noon - 10min;
    m_sessions.add(session);
    QCoreApplication::processEvents();
    // Quick mode makes scenes from taps on tags, so without tags it would leave nothing to press.
    // It is stored as on here to show that the page starts with the duration buttons nevertheless.
    ASSERT_TRUE(runTask(m_preferences->setString("live_tagging_quick_mode", "true")).ok());
    openController();
    show("de", false);
    EXPECT_TRUE(shows("session.live_tagging.no_tags_hint"));
    EXPECT_FALSE(shows("session.live_tagging.help_button"));
    EXPECT_FALSE(shows("session.live_tagging.quick_mode_toggle"));
    EXPECT_FALSE(shows("session.live_tagging.quick_bar")) << "a stored quick mode has no effect";
    click("session.live_tagging.duration_button.30");
    ASSERT_EQ(m_scenes.size(), 1u);
    EXPECT_EQ(m_scenes[0].duration, 30s);
    screenshotsInEveryLanguageAndTheme("live_tagging_no_tags");
}

TEST_F(LiveTaggingPageViewTest,
       OperatorControlsOpenTheEventsSurfaceAndTheSwitcherLeadsToTagsAndBack)
{
    FakeSportEngineCubit engine;
    engine.load(FakeSportEngineCubit::withControls());
    openController(true, &engine);
    show("de", false);
    // Each key has to be there on the tags surface and gone on the events surface; expectSurface
    // compares both ways with one EXPECT_EQ. The wide bar can stand in this list as long as the
    // page is shown at least 620 pixels wide.
    const char *tagSurfaceOnly[] = {
        "session.live_tagging.tag.t_goal",        "session.live_tagging.wide_bar",
        "session.live_tagging.start_stop_button", "session.tagging_focus.chip_row",
        "session.live_tagging.help_button",       "session.live_tagging.quick_mode_toggle",
    };
    using Surface = LiveTaggingPageController::Surface;
    const auto expectSurface = [&](Surface surface) {
        const bool tags = surface == Surface::Tags;
        EXPECT_EQ(m_controller->surface(), surface);
        EXPECT_TRUE(shows("session.live_tagging.switcher"));
        EXPECT_EQ(shows("session.live_tagging.events_body"), !tags);
        for (const char *key : tagSurfaceOnly)
            EXPECT_EQ(shows(QString::fromLatin1(key)), tags) << key;
    };
    expectSurface(Surface::Events);
    EXPECT_EQ(textOf("session.live_tagging.switcher.events"), "Ereignisse");
    EXPECT_EQ(m_controller->eventsView(), EventsView::EventsControlBar);
    screenshotsInEveryLanguageAndTheme("live_tagging_events");

    click("session.live_tagging.switcher.tags");
    expectSurface(Surface::Tags);
    click("session.live_tagging.tag.t_goal");
    EXPECT_TRUE(shows("session.live_tagging.tag_count_badge"));
    screenshotsInEveryLanguageAndTheme("live_tagging_tags_with_switcher");

    // The badge belongs to the tags; the current segment does not react.
    click("session.live_tagging.switcher.events");
    expectSurface(Surface::Events);
    EXPECT_FALSE(shows("session.live_tagging.tag_count_badge"));
    click("session.live_tagging.switcher.events");
    expectSurface(Surface::Events);
    click("session.live_tagging.switcher.tags");
    expectSurface(Surface::Tags);
    EXPECT_EQ(m_controller->selectedCount(), 1) << "switching keeps the selection";

    // The choice lives with the page: the next one opens on the events again.
    closeWindow();
    m_controller->dispose();
    openController(true, &engine);
    show("de", false);
    expectSurface(Surface::Events);
}

TEST_F(LiveTaggingPageViewTest, WithoutLoadedOperatorControlsThePageOnlyTags)
{
    FakeSportEngineCubit engine;
    struct Case
    {
        const char *what;
        std::function<void()> publish;
        bool withEngine;
    };
    // Five ways of having no controls: no engine, one still loading, one that failed, data without
    // the key and data with an empty list. The page has to look the same in all of them, with the
    // tags and without a switcher.
    const Case cases[] = {
        {"no sport engine", [] {}, false},
        {"loading", [&] { engine.reload(); }, true},
        {"failed", [&] { engine.fail(Failure::decoding("engine row unreadable")); }, true},
        {"no controls",
         [&] {
             engine.load({{"widgets", nlohmann::ordered_json::array()}});
         },
         true},
        {"an empty list",
         [&] {
             engine.load({{"operator_controls", nlohmann::ordered_json::array()}});
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The state is published first, so the page meets it on opening and not as a change.
        c.publish();
        openController(true, c.withEngine ? &engine : nullptr);
        show("de", false);
        EXPECT_EQ(m_controller->surface(), LiveTaggingPageController::Surface::Tags);
        EXPECT_FALSE(shows("session.live_tagging.switcher"));
        EXPECT_FALSE(shows("session.live_tagging.events_body"));
        EXPECT_TRUE(shows("session.live_tagging.tag.t_goal"));
        EXPECT_TRUE(shows("session.live_tagging.start_stop_button"));
        closeWindow();
        m_controller->dispose();
    }

    // Controls that arrive while the page is open offer the switcher and the events at once.
    openController(true, &engine);
    show("de", false);
    // The engine still holds the empty list of the last case when the page opens, so the page
    // starts on the tags. This load then takes it to the events without a tap.
    engine.load(FakeSportEngineCubit::withControls());
    QTest::qWait(50);
    EXPECT_TRUE(shows("session.live_tagging.switcher"));
    EXPECT_EQ(m_controller->surface(), LiveTaggingPageController::Surface::Events);
}

TEST_F(LiveTaggingPageViewTest, OperatorControlsWithoutTagsShowOnlyTheEventsSurface)
{
    Session session;
    session.sessionId = "session_1";
    session.startTime = noon - 10min;
    m_sessions.add(session);
    QCoreApplication::processEvents();
    FakeSportEngineCubit engine;
    // The widgets hold a lineup_grid here and the page picks EventsCockpit; with withControls() in
    // the switcher test it was EventsControlBar.
    engine.load({{"widgets", nlohmann::ordered_json::array({{{"type", "lineup_grid"}}})},
                 {"operator_controls", nlohmann::ordered_json::array({{{"id", "sub"}}})}});
    openController(true, &engine);
    show("de", false);
    EXPECT_EQ(m_controller->surface(), LiveTaggingPageController::Surface::Events);
    EXPECT_EQ(m_controller->eventsView(), EventsView::EventsCockpit);
    EXPECT_TRUE(shows("session.live_tagging.events_body"));
    // The hint about missing tags belongs to the tags surface and stays away too, though the
    // session has none.
    for (const char *key :
         {"session.live_tagging.switcher", "session.live_tagging.wide_bar",
          "session.live_tagging.start_stop_button", "session.tagging_focus.chip_row",
          "session.live_tagging.no_tags_hint", "session.live_tagging.help_button"})
        EXPECT_FALSE(shows(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(shows("session.live_tagging.close_button"));
    // The request goes straight to the controller, since there is no switcher to press. It is
    // ignored and the surface stays.
    m_controller->selectSurface(LiveTaggingPageController::Surface::Tags);
    EXPECT_EQ(m_controller->surface(), LiveTaggingPageController::Surface::Events)
        << "without tags there is nothing to switch to";
}

TEST_F(LiveTaggingPageViewTest, TheSwitcherLabelsItsSegmentsFrom520AndCentresFrom720Pixels)
{
    FakeSportEngineCubit engine;
    engine.load(FakeSportEngineCubit::withControls());
    openController(true, &engine);
    struct Case
    {
        int width;
        bool labelled;
        bool centred;
    };
    // Each limit is tried with the last width below it and the first one at it: labels from 520,
    // the centre of the window from 720.
    const Case cases[] = {
        {519, false, false}, {520, true, false}, {719, true, false}, {720, true, true}};
    show("en", false, 800, 600);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        // A resize can take effect later than the call, and measuring too early would use the old
        // layout.
        ASSERT_TRUE(runUntil([&] { return m_window->width() == c.width; }, 5s));
        QTest::qWait(50);
        EXPECT_EQ(shows("session.live_tagging.switcher.tags_label"), c.labelled);
        EXPECT_EQ(shows("session.live_tagging.switcher.events_label"), c.labelled);
        // Middle of an item in scene coordinates. A missing item gives -1, which fails the
        // comparison instead of dereferencing null.
        const auto centreOf = [&](const char *key) {
            auto *found = visibleItem(QString::fromLatin1(key));
            return found ? found->mapToScene({found->width() / 2, 0}).x() : -1.0;
        };
        const auto *left = visibleItem("session.live_tagging.title_group");
        const auto *right = visibleItem("session.live_tagging.actions_group");
        ASSERT_TRUE(left && right);
        // Middle of the free room between title and actions, where the switcher sits below 720
        // pixels. If the title ended at 200 and the actions began at 680, it would be 440, against
        // 360 for the window's middle at 720.
        const double between =
            (left->mapToScene({left->width(), 0}).x() + right->mapToScene({0, 0}).x()) / 2;
        // On the events surface only the close button stands on the right, so the two middles
        // lie far apart.
        ASSERT_GT(std::abs(between - c.width / 2.0), 20);
        EXPECT_NEAR(centreOf("session.live_tagging.switcher"), c.centred ? c.width / 2.0 : between,
                    1.0);
        screenshot(QStringLiteral("live_tagging_switcher_%1_en_light").arg(c.width));
    }
}

TEST_F(LiveTaggingPageViewTest, TheRunningClockLeavesTheBoardsSectionsAndATapRedrawsItsCategoryOnly)
{
    openController();
    show("de", false);
    auto *rows = m_controller->sectionRows();
    ASSERT_EQ(rows->count(), 3);
    // Kept as a pointer to compare later: the same address means that the delegate stayed and was
    // not built anew.
    auto *attackHeader = item("session.live_tagging.category_header.cat_attack");
    ASSERT_NE(attackHeader, nullptr);
    click("session.live_tagging.start_stop_button");
    ASSERT_TRUE(m_controller->running());

    // The spies start after the run has begun, so changes that the start itself makes to the rows
    // are not counted.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);
    for (int i = 0; i < 30; ++i)
        m_timers->advance(100ms);
    QTest::qWait(20);
    EXPECT_EQ(m_controller->elapsedMs(), 3000);
    EXPECT_EQ(resets.count() + inserted.count() + removed.count() + changes.count(), 0)
        << "thirty ticks of the clock touch no section";

    // A tag of the defence during the run: its section's row changes, the others keep theirs.
    click("session.live_tagging.tag.t_win");
    ASSERT_EQ(changes.count(), 1);
    // Arguments 0 and 1 of dataChanged are the first and the last index of the changed block.
    // Equal rows mean that a single section was touched.
    const auto changed = changes.front().at(0).value<QModelIndex>();
    EXPECT_EQ(changed.row(), rows->indexOf(QStringLiteral("cat_defence")));
    EXPECT_EQ(changes.front().at(1).value<QModelIndex>().row(), changed.row());
    EXPECT_EQ(resets.count() + inserted.count() + removed.count(), 0);
    EXPECT_EQ(item("session.live_tagging.category_header.cat_attack"), attackHeader)
        << "the attack section keeps its delegate";
    EXPECT_TRUE(shows("session.live_tagging.category_counter.cat_defence"));
    click("session.live_tagging.start_stop_button");
    ASSERT_EQ(m_scenes.size(), 1u);
    EXPECT_EQ(m_scenes[0].tags, std::vector<std::string>{"t_win"});
}

// The window's close during a run asks first. "Keep tagging" changes nothing; "stop and save"
// stops the run as Stop does and lets the window close once its scene is stored, and keeps it
// open when the scene could not be stored.
TEST_F(LiveTaggingPageViewTest, TheWindowsCloseDuringARunAsksAndClosesOnlyOnceTheSceneIsStored)
{
    openController();
    const QString question = QStringLiteral("session.live_tagging.close_question.text");
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            show(language, dark);
            // The first pass starts the run and the later ones find it still open, since a close
            // that asks does not stop it. Pressing the button again would end it.
            if (!m_controller->runOpen()) {
                click("session.live_tagging.tag.t_goal");
                click("session.live_tagging.start_stop_button");
                advance(4s);
            }
            m_window->close();
            QTest::qWait(50);
            ASSERT_TRUE(m_window->isVisible());
            ASSERT_TRUE(shows(question));
            screenshot(QStringLiteral("live_tagging_close_question_%1_%2")
                           .arg(language, dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
    click("session.live_tagging.close_question.keep_button");
    // Real time for the question to leave the screen; the manual clock stands still meanwhile, so
    // the run does not grow.
    QTest::qWait(300);
    EXPECT_FALSE(shows(question));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(m_controller->runOpen());
    EXPECT_TRUE(m_scenes.empty());

    // The store refuses: the run's scene was tried, the window stays and the question goes (the
    // failure is the scene editing's notice).
    m_createAnswer = Failure::unknown("disk full");
    m_window->close();
    QTest::qWait(50);
    click("session.live_tagging.close_question.save_button");
    QTest::qWait(300);
    // m_scenes holds what was asked to be stored, so the refused scene is in it as well.
    ASSERT_EQ(m_scenes.size(), 1u);
    EXPECT_EQ(m_scenes[0].tags, std::vector<std::string>{"t_goal"});
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(shows(question));
    EXPECT_FALSE(m_controller->runOpen());
    // The wish to close is dropped with the failure; if it stayed, a scene stored later could
    // close the window unasked.
    EXPECT_FALSE(m_controller->savingBeforeClose());

    // A new run, stopped and saved for the close: the window closes once its scene is stored.
    advance(600ms);
    m_createAnswer = Result<void>{};
    // The 600 ms before have let the stopped label run out, so this press starts a new run.
    click("session.live_tagging.start_stop_button");
    advance(2s);
    const auto runStart = now() - 2s;
    m_window->close();
    QTest::qWait(50);
    click("session.live_tagging.close_question.save_button");
    // The window closes once the store has answered and not within the click, so it is waited for,
    // 2 s at most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, 2000));
    ASSERT_EQ(m_scenes.size(), 2u);
    EXPECT_EQ(m_scenes[1].startTime, runStart);
    EXPECT_EQ(m_scenes[1].duration, 2s);
}
