/*
 * Tests how a scene is made from a point in a session's video, through the creation dialog, the
 * seek bar's buttons and the flow object both share. A test sets the player's position in `m_log`,
 * opens the dialog, chooses a length and tags, and checks what lands in `m_scenes`, the notices
 * and the playback state. The flow points at the page, edits and player, and the seek bar controls
 * point at the flow, so they are built in that order and torn down in reverse. Two plain tests
 * check the time arithmetic and the reading of a sport engine manifest without any window.
 */
#include "app/features/scene_container/view/scene_creation_flow.h"
#include "app/features/scene_container/view/scene_seek_bar_controls.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "tests/app/features/session/view/session_tagging_view_fixture.h"
#include "tests/fakes/fake_session_event_writes.h"
#include "tests/fakes/fake_session_watch.h"
#include "tests/fakes/fake_sharing_services.h"
#include "tests/fakes/fake_sport_engine_cubit.h"

#include <nlohmann/json.hpp>

#include <QPointer>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

using Json = nlohmann::ordered_json;

/// The creation dialog and the seek bar's scene buttons over a session whose one video started
/// ten minutes before noon; the player stands at `m_log.position`.
class SceneCreationViewTest : public SessionTaggingViewTest
{
protected:
    // The base has to build the page and the services before a session can be sent. The wait ends
    // once a video is selected, because without one the flow refuses to open. Live tagging is
    // switched off before the flow is made.
    void SetUp() override
    {
        SessionTaggingViewTest::SetUp();
        sendSession(false, true);
        ASSERT_TRUE(runUntil(
            [&] {
                const auto *loaded = std::get_if<SessionPageLoaded>(&m_page->state());
                return loaded && loaded->selectedMedia;
            },
            5s));
        m_page->add(SessionPageLiveTaggingToggled{false});
        makeFlow({});
    }
    // The window shows the flow and the controls hold a pointer to it, so both go before it. The
    // base comes last, since it owns what the flow itself points to.
    void TearDown() override
    {
        closeWindow();
        m_controls.reset();
        m_flow.reset();
        SessionTaggingViewTest::TearDown();
    }

    /// A flow like the fixture's whose session has a sport engine with `manifest`, recording its
    /// events into a store that knows no session.
    void withSportEngine(Json manifest)
    {
        // Both old objects are disposed before `makeFlow` replaces them, the controls first
        // because they use the flow. The assertion on the clock can end this helper early, so
        // callers have to check for a fatal failure.
        m_controls->dispose();
        m_flow->dispose();
        m_engineView.load(std::move(manifest));
        auto clock = HlcClock::create("device_0123456789ab");
        ASSERT_TRUE(clock.ok());
        m_clock = std::make_unique<HlcClock>(std::move(clock.value()));
        SceneCreationFlowServices services;
        services.sportEngine = &m_engineView;
        services.createSessionAction =
            std::make_shared<CreateSessionActionUseCase>(m_noSessions, *m_clock);
        makeFlow(std::move(services));
    }
    /// The flow over the fixture's page, player and notices, with the seek bar's buttons.
    void makeFlow(SceneCreationFlowServices services)
    {
        // Fills in what each flow shares and leaves the other fields as the caller set them. An
        // empty argument therefore gives a flow without a sport engine.
        services.page = m_page.get();
        services.edits = m_edits.get();
        services.player = &m_player;
        services.notifications = &m_notifications;
        m_flow = std::make_unique<SceneCreationFlow>(std::move(services));
        SceneSeekBarControlServices controls;
        controls.page = m_page.get();
        controls.edits = m_edits.get();
        controls.player = &m_player;
        controls.flow = m_flow.get();
        m_controls = std::make_unique<SceneSeekBarControls>(std::move(controls));
    }

    // Puts the current `m_flow` into a window, so it has to be called after a flow is replaced.
    // The default size gives the wide layout; the narrow one is reached by passing a smaller
    // width.
    void showDialog(const char *language, bool dark, int width = 1100, int height = 700)
    {
        showView("Item { anchors.fill: parent; SceneCreationDialog { flow: host.controller;"
                 "  } }",
                 "SceneCreationFlow", QVariant::fromValue(m_flow.get()), language, dark, width,
                 height);
    }
    /// Presses the seek bar's button and waits for the dialog.
    void openDialog()
    {
        // Calls the controls directly instead of clicking, so it works without the seek bar being
        // on screen. The player's position has to be set beforehand, as that is the point the
        // scene is built from.
        m_controls->openCreation();
        ASSERT_TRUE(runUntil([&] { return m_flow->dialogOpen(); }, 5s));
        QTest::qWait(150);
    }
    // Turns a position in the video into wall-clock time, which is how scenes store their start.
    // The video began at 11:50, so position 30 s is 11:50:30.
    Clock::time_point videoAt(std::chrono::milliseconds position) const
    {
        return noon - 10min + position;
    }

    FakeSportEngineCubit m_engineView;
    /// Holds no session: every event is refused with "Session not found".
    MemoryDocuments m_noSessions;
    std::unique_ptr<HlcClock> m_clock;
    std::unique_ptr<SceneCreationFlow> m_flow;
    std::unique_ptr<SceneSeekBarControls> m_controls;
};

} // namespace

TEST(SceneFromPoint, RunsFromTheEarlierToTheLaterEndAndNeverBeforeTheVideo)
{
    struct Case
    {
        std::chrono::microseconds point;
        std::chrono::seconds length;
        std::chrono::microseconds start;
        std::chrono::microseconds duration;
    };
    // A negative length reaches back from the point: 30 s with -10 s gives 20 s to 30 s. At 12 s,
    // -30 s would begin at -18 s, so the start is held at 0 and the duration shrinks to the 12 s
    // that exist. A length of zero stays a valid scene without extent.
    const Case cases[] = {
        {30s, 10s, 30s, 10s},
        {30s, -10s, 20s, 10s},
        {12s, -30s, 0s, 12s},
        {30s, 0s, 30s, 0s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.point.count()) + " " + std::to_string(c.length.count()));
        EXPECT_EQ(sceneFromPoint(c.point, c.length), (SceneFromPoint{c.start, c.duration}));
    }
    // The sign is part of the text for positive lengths too, since it tells the direction; zero
    // has none.
    EXPECT_EQ(sceneDurationText(10), "+10 s");
    EXPECT_EQ(sceneDurationText(0), "0 s");
    EXPECT_EQ(sceneDurationText(-10), "-10 s");
}

TEST_F(SceneCreationViewTest, TheChosenLengthMakesItsSceneAndIsRememberedSigned)
{
    struct Case
    {
        const char *name;
        std::chrono::milliseconds point;
        double length;
        std::chrono::milliseconds start;
        std::chrono::milliseconds duration;
        const char *stored;
    };
    // The stored text is the chosen length in milliseconds, with its sign and before any clipping.
    // The third case makes a scene of 12 s but remembers -30000, so the preference does not depend
    // on where the video stood.
    const Case cases[] = {
        {"+10 at 30 s", 30s, 10, 30s, 10s, "10000"},
        {"-10 at 30 s", 30s, -10, 20s, 10s, "-10000"},
        {"-30 at 12 s", 12s, -30, 0s, 12s, "-30000"},
        {"0 at 30 s", 30s, 0, 30s, 0s, "0"},
    };
    showDialog("de", false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each pass, because the wait below takes any scene in the list as the sign
        // that this pass has finished.
        m_scenes.clear();
        m_log.position = c.point;
        m_log.playing = true;
        openDialog();
        EXPECT_FALSE(m_log.playing) << "the video pauses while the dialog is open";
        // Set in every pass, since the dialog would otherwise begin with the length remembered
        // from the one before.
        m_flow->setDurationSeconds(c.length);
        // Clicking a tag toggles it. That the scene carries the tag in all four passes also shows
        // that a new dialog starts without the previous selection.
        click("session.tag_selection.tag.t_goal");
        click("session.scene_creation.dialog_create_with_range_button");
        ASSERT_TRUE(runUntil([&] { return m_flow->idle() && !m_scenes.empty(); }, 5s));
        ASSERT_EQ(m_scenes.size(), 1u);
        EXPECT_EQ(m_scenes[0].startTime, videoAt(c.start));
        EXPECT_EQ(m_scenes[0].duration, c.duration);
        // The name field was not touched, and that gives no name at all rather than an empty one.
        EXPECT_EQ(m_scenes[0].name, std::nullopt);
        EXPECT_EQ(m_scenes[0].tags, std::vector<std::string>{"t_goal"});
        EXPECT_EQ(m_preferences->values().at("initial_scene_duration"), c.stored);
        EXPECT_TRUE(m_log.playing) << "playback resumes";
    }
    // The next dialog starts at the remembered length.
    openDialog();
    // Zero is what the last case chose, so it has to be kept as a real value and not be taken for
    // a missing preference.
    EXPECT_EQ(m_flow->durationSeconds(), 0);
    m_flow->setDurationSeconds(-10);
    m_flow->setName(QStringLiteral("  "));
    m_flow->create();
    // The list still holds the scene of the last case, as it is cleared at the start of a pass, so
    // the new one is the second.
    ASSERT_TRUE(runUntil([&] { return m_flow->idle() && m_scenes.size() == 2; }, 5s));
    EXPECT_EQ(m_scenes[1].name, std::optional<std::string>("  ")) << "spaces are a name as typed";
    openDialog();
    EXPECT_EQ(m_flow->durationSeconds(), -10);
    EXPECT_EQ(m_flow->durationSign(), -1);
    for (const char *language : {"de", "en"}) {
        // The dialog stays open in the flow while its window is rebuilt for each combination. The
        // category is selected for the picture and then toggled back, so each pass begins with the
        // same selection.
        for (const bool dark : {false, true}) {
            showDialog(language, dark);
            click("session.tag_selection.category_toggle.cat_attack");
            screenshot(QStringLiteral("scene_creation_dialog_%1_%2")
                           .arg(language, dark ? "dark" : "light"));
            m_flow->toggleCategory(QStringLiteral("cat_attack"));
        }
    }
    showDialog("de", false, 480, 700);
    screenshot("scene_creation_dialog_narrow_de_light");
    m_flow->dismiss();
}

TEST_F(SceneCreationViewTest, EscapeMakesNothingAndAVisualRangeKeepsThePlayerPaused)
{
    struct Case
    {
        const char *name;
        bool playing;
        bool visually; // else Escape
    };
    // The visual case has to stay last: it leaves the range controls open with a start at 40 s,
    // and the steps after the loop confirm that range.
    const Case cases[] = {
        {"Escape while playing", true, false},
        {"Escape while paused", false, false},
        {"select visually while playing", true, true},
    };
    showDialog("de", false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_log.position = 40s;
        m_log.playing = c.playing;
        openDialog();
        if (c.visually) {
            click("session.tag_selection.tag.t_win");
            click("session.scene_creation.dialog_select_visually_button");
        } else {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        }
        ASSERT_TRUE(runUntil([&] { return m_flow->idle(); }, 5s));
        // Gives a scene made by mistake time to arrive before the list is checked for being empty.
        QTest::qWait(20);
        EXPECT_TRUE(m_scenes.empty());
        // Playback resumes in the first case alone. The second was paused from the start, and the
        // third stays paused so that the user can look for the other end of the range.
        EXPECT_EQ(m_log.playing, c.playing && !c.visually);
        EXPECT_EQ(m_controls->rangeShown(), c.visually);
        EXPECT_EQ(m_controls->creationShown(), !c.visually);
    }

    // The range marked backwards: from the confirm point to the start point.
    m_log.position = 25s;
    // The range began at 40 s and is confirmed at 25 s. The earlier point becomes the start,
    // giving 25 s and a duration of 15 s, and the tag picked in the dialog is still attached.
    m_controls->confirmRange();
    ASSERT_TRUE(runUntil([&] { return !m_scenes.empty(); }, 5s));
    EXPECT_EQ(m_scenes[0].startTime, videoAt(25s));
    EXPECT_EQ(m_scenes[0].duration, 15s);
    EXPECT_EQ(m_scenes[0].tags, std::vector<std::string>{"t_win"});
    EXPECT_TRUE(runUntil([&] { return m_controls->creationShown(); }, 5s));
}

TEST_F(SceneCreationViewTest, ATapChangesTheSectionOfItsCategoryInPlaceAndKeepsTheOthers)
{
    showDialog("de", false);
    openDialog();
    // A `QPointer` turns null when its item is destroyed. Comparing it with a later lookup
    // therefore shows whether the board kept the same item or built a new one in its place.
    const QPointer<QQuickItem> attack =
        visibleItem("session.tag_selection.category_toggle.cat_attack");
    const QPointer<QQuickItem> defence =
        visibleItem("session.tag_selection.category_toggle.cat_defence");
    ASSERT_TRUE(attack && defence);
    click("session.tag_selection.tag.t_goal");
    click("session.tag_selection.tag.t_win");
    // The category already has one selected tag, `t_goal`. The toggle completes a partial
    // selection instead of clearing it, which gives three tags below.
    click("session.tag_selection.category_toggle.cat_attack");
    QTest::qWait(50);
    // Reads the selection from the flow's data and not from the screen. An unknown category gives
    // an empty list, the same as one with nothing selected.
    const auto selectedOf = [&](const char *category) {
        std::vector<std::string> uuids;
        for (const auto &section : m_flow->sections()) {
            if (section.toMap()["uuid"] != QLatin1String(category))
                continue;
            for (const auto &tag : section.toMap()["tags"].toList())
                if (tag.toMap()["selected"].toBool())
                    uuids.push_back(tag.toMap()["uuid"].toString().toStdString());
        }
        return uuids;
    };
    EXPECT_EQ(selectedOf("cat_attack").size(), 3u) << "the whole attack is selected";
    EXPECT_EQ(selectedOf("cat_defence"), std::vector<std::string>{"t_win"});
    EXPECT_EQ(visibleItem("session.tag_selection.category_toggle.cat_attack"), attack.data());
    EXPECT_EQ(visibleItem("session.tag_selection.category_toggle.cat_defence"), defence.data());
    m_flow->dismiss();
}

TEST_F(SceneCreationViewTest, ATagTheFocusSheetHidesLeavesTheSceneAndCountsAgainOnceShown)
{
    showDialog("de", false);
    m_log.position = 30s;
    openDialog();
    click("session.tag_selection.tag.t_win");
    click("session.tag_selection.tag.t_goal");
    click("session.tagging_focus.open_from_dialog");
    QTest::qWait(150);
    ASSERT_TRUE(shows("session.tagging_focus.sheet"));
    // Defence out of the focus: its tag leaves the board and the scene.
    click("session.tagging_focus.chip.cat_defence");
    ASSERT_TRUE(runUntil([&] { return m_focus.stored.value().size() == 2; }, 5s));
    QTest::qWait(50);
    EXPECT_TRUE(shows("session.tagging_focus.hidden_count"));
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            // Language and theme are changed on the open window instead of through `showDialog`,
            // so the sheet stays up for all four pictures.
            ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
            m_window->setProperty("dark", dark);
            QTest::qWait(100);
            screenshot(
                QStringLiteral("tagging_focus_sheet_%1_%2").arg(language, dark ? "dark" : "light"));
        }
    }
    click("session.tagging_focus.sheet_close_button");
    QTest::qWait(100);
    EXPECT_FALSE(shows("session.tag_selection.tag.t_win"));
    // The flow drops the hidden category from its own data as well, so two of the three sections
    // remain.
    const auto hidden = m_flow->sections();
    EXPECT_EQ(hidden.size(), 2);

    // Widened again, the remembered choice counts once more.
    m_focus.stored.add({});
    QTest::qWait(50);
    EXPECT_TRUE(shows("session.tag_selection.tag.t_win"));
    // Narrowed once more without defence before creating. `t_win` was picked earlier but is out of
    // view at this moment, so the scene gets `t_goal` alone.
    m_focus.stored.add({"cat_attack", "cat_set"});
    QTest::qWait(50);
    click("session.scene_creation.dialog_create_with_range_button");
    ASSERT_TRUE(runUntil([&] { return m_flow->idle() && !m_scenes.empty(); }, 5s));
    EXPECT_EQ(m_scenes[0].tags, std::vector<std::string>{"t_goal"});
}

TEST_F(SceneCreationViewTest, WithoutASelectedVideoTheFlowSaysSoAndLeavesThePlayer)
{
    // A page whose session has not arrived: no selected video.
    test::FakeSessionWatch never;
    m_log.playing = true;
    SessionPageServices services;
    services.player = &m_player;
    services.isPlaying = m_isPlaying.get();
    services.position = m_position.get();
    services.notifications = &m_notifications;
    services.mediaServer = &m_server;
    services.onlineState = &m_online;
    services.session = &never;
    // This page is separate from the fixture's, but its player and notices are the fixture's own.
    // An unwanted pause would therefore show in `m_log`, and the refusal shows in `m_failures`.
    SessionPageBloc unloaded("team_1", "session_1", std::move(services));
    SceneCreationFlowServices flowServices;
    flowServices.page = &unloaded;
    flowServices.edits = m_edits.get();
    flowServices.player = &m_player;
    flowServices.notifications = &m_notifications;
    SceneCreationFlow flow(flowServices);
    flow.start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(flow.dialogOpen());
    EXPECT_TRUE(m_log.playing) << "the player is not touched";
    EXPECT_EQ(m_failures->messages, std::vector<std::string>{"Selected media not found"});
    // The flow points at this local page, so it is disposed before the page is closed.
    flow.dispose();
    unloaded.close();
}

TEST_F(SceneCreationViewTest, SetStartAndSetEndMoveOneBoundToThePlayheadOnTheirSideOnly)
{
    // A scene from 10:00 to 10:20 of the video, edited.
    Scene scene;
    scene.uuid = "scene_1";
    scene.startTime = videoAt(10min);
    scene.duration = 20s;
    Session session;
    session.sessionId = "session_1";
    session.startTime = noon - 10min;
    session.availableTags = sessionTags();
    Media media;
    media.uuid = "media_1";
    media.startTime = noon - 10min;
    media.duration = 30min;
    media.format = MediaFormat{"HlsHevc", "http://127.0.0.1:7000/media_1/vod.m3u8", {}, {}, {}};
    session.media.push_back(media);
    session.events.push_back(scene);
    m_sessions.add(session);
    // Lets the page take in the new session first; the events added next refer to a scene that
    // this session contains.
    QCoreApplication::processEvents();
    m_page->add(SessionPageEventSelected{scene});
    m_page->add(SessionPageEventEditingToggled{true, scene});
    ASSERT_TRUE(runUntil([&] { return m_controls->editShown(); }, 5s));
    EXPECT_FALSE(m_controls->creationShown());

    struct Case
    {
        std::chrono::milliseconds playhead;
        bool startEnabled;
        bool endEnabled;
    };
    // The start can move while the playhead is before the scene's end, and the end can move while
    // it is after the start. At 9:00 the start could thus be pulled forward to lengthen the scene,
    // but an end there would lie before the start. Standing exactly on a bound disables the button
    // for the opposite one.
    const Case cases[] = {
        {10min + 20s, false, true}, // at the end
        {10min, true, false},       // at the start
        {10min + 5s, true, true},   {9min, true, false}, {11min, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.playhead.count());
        m_log.position = c.playhead;
        EXPECT_EQ(m_controls->setStartEnabled(), c.startEnabled);
        EXPECT_EQ(m_controls->setEndEnabled(), c.endEnabled);
    }

    std::vector<UpdateSceneTimeRequest> moves;
    // The fixture's edits are closed and replaced by a local object whose writes go into `moves`,
    // so the exact request can be checked.
    m_edits->close();
    auto writes = std::make_shared<ScriptedSessionEventWrites>();
    writes->onUpdateSceneTime = [&](UpdateSceneTimeRequest r) -> QCoro::Task<Result<void>> {
        moves.push_back(r);
        co_return Result<void>{};
    };
    SessionEventModificationBloc edits("team_1", "session_1", sessionEventServicesOver(writes));
    SceneSeekBarControlServices controls;
    controls.page = m_page.get();
    controls.edits = &edits;
    controls.player = &m_player;
    SceneSeekBarControls bar(std::move(controls));
    m_log.position = 10min + 5s;
    // Moving the start keeps the end at 10:20, so a start of 10:05 leaves 15 s.
    bar.setStart();
    // No updated session has come back, so the scene still starts at 10:00. Ending at 10:05 gives
    // 5 s, and the start is left out of the request because it does not change.
    bar.setEnd();
    m_log.position = 10min + 20s;
    bar.setStart(); // disabled there: nothing
    QCoreApplication::processEvents();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].startTime, std::optional(videoAt(10min + 5s)));
    EXPECT_EQ(moves[0].duration, std::optional<std::chrono::microseconds>(15s));
    EXPECT_EQ(moves[1].startTime, std::nullopt);
    EXPECT_EQ(moves[1].duration, std::optional<std::chrono::microseconds>(5s));
    // The controls point at `edits`, a local object, so they are disposed before it is closed.
    bar.dispose();
    edits.close();
}

TEST_F(SceneCreationViewTest, ANarrowerFocusLeavesNoEmptyStripInTheBoard)
{
    struct Case
    {
        QSize window;
        /// The board's box keeps the wide pane's height; otherwise it takes the board's.
        bool widePane;
    };
    const Case cases[] = {{{1100, 700}, true}, {{560, 800}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.widePane ? "wide" : "narrow");
        // An empty focus hides nothing, so each pass begins with all three sections whatever the
        // one before left stored.
        m_focus.stored.add({});
        showDialog("de", false, c.window.width(), c.window.height());
        m_log.position = 30s;
        openDialog();
        // Called before and after narrowing with the number of sections expected. Positions are
        // compared in window coordinates with a tolerance of one pixel, because the items have
        // different parents and layout can give fractions.
        const auto expectBoardAtTheTop = [&](int sections) {
            ASSERT_EQ(m_flow->sections().size(), sections);
            auto *box = visibleItem("session.scene_creation.dialog_tag_board");
            auto *board = visibleItem("session.tag_selection.board");
            auto *name = visibleItem("session.scene_creation.dialog_name_field");
            auto *preview = visibleItem("session.scene_creation.dialog_range_preview");
            ASSERT_TRUE(box && board && name && preview);
            const auto top = [](QQuickItem *i) { return i->mapToScene({0, 0}).y(); };
            EXPECT_NEAR(top(board), top(box), 1.0);
            if (c.widePane) {
                // The wide box does not shrink with its content. In a window 700 high, 700 - 104
                // is 596, so the limit of 460 applies, and a board with a single section has to
                // stay at the top of that space.
                EXPECT_NEAR(box->height(), std::min(460.0, c.window.height() - 104.0), 1.0);
                EXPECT_NEAR(top(box), top(name), 1.0) << "the board and the form share the top";
            } else {
                // In the narrow layout the box follows the board, so the range preview has to move
                // up with it and sit 16 below the box.
                EXPECT_NEAR(box->height(), board->implicitHeight(), 1.0);
                EXPECT_NEAR(top(preview), top(box) + box->height() + 16, 1.0);
            }
        };
        expectBoardAtTheTop(3);
        m_focus.stored.add({"cat_set"});
        QTest::qWait(200);
        expectBoardAtTheTop(1);
        screenshot(QStringLiteral("scene_creation_narrowed_focus_%1").arg(c.window.width()));
        m_flow->dismiss();
        QTest::qWait(100);
    }
}

TEST(SceneCreationEventControls, KeepsTheEmitActionControlsThatNameTheirEvent)
{
    struct Case
    {
        const char *name;
        const char *manifest;
        std::vector<std::string> emits;
    };
    // Entries that do not fit are skipped without an error, and the entries around them are still
    // read. This covers a missing list, an object in place of the list, a missing or different
    // kind, a number as the event and a bare string.
    const Case cases[] = {
        {"no list", R"({"widgets": []})", {}},
        {"not a list", R"({"operator_controls": {"kind": "emit_action", "emits": "GOAL"}})", {}},
        {"other kinds, no kind, an event that is no text",
         R"({"operator_controls": [{"kind": "open_sheet", "emits": "NOTE"}, {"emits": "GOAL"},
            {"kind": "emit_action", "emits": 7}, "GOAL"]})",
         {}},
        {"in their order",
         R"({"operator_controls": [{"kind": "emit_action", "emits": "SHOT"},
            {"kind": "open_sheet", "emits": "NOTE"}, {"kind": "emit_action", "emits": "GOAL"}]})",
         {"SHOT", "GOAL"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> emits;
        // Reading "emits" as text would throw for a number, so this line also depends on the
        // function having dropped such controls.
        for (const auto &control : sceneCreationEventControls(JsonValue{Json::parse(c.manifest)}))
            emits.push_back(control.get().at("emits").get<std::string>());
        EXPECT_EQ(emits, c.emits);
    }
}

TEST_F(SceneCreationViewTest, ARefusedEventIsToldAndPlaybackResumesWhileTheTagsStayOneTapAway)
{
    // The first control has an id and labels in two languages, the second nothing but its event,
    // which brings out the fallbacks checked below. The macro is needed because `withSportEngine`
    // can fail inside the helper without ending the test.
    ASSERT_NO_FATAL_FAILURE(withSportEngine(Json::parse(R"({"operator_controls": [
        {"id": "shot", "kind": "emit_action", "emits": "SHOT", "label": {"de": "Wurf", "en": "Shot"},
         "fixed_metadata": {"party_id": "p1"}},
        {"kind": "emit_action", "emits": "TIMEOUT"}]})")));
    showDialog("en", false);
    m_log.position = 30s;
    m_log.playing = true;
    openDialog();
    // Both modes have something: the switcher, events first.
    EXPECT_TRUE(m_flow->switcherShown());
    EXPECT_EQ(m_flow->mode(), SceneCreationFlow::Mode::Events);
    const auto buttons = m_flow->eventButtons()->rows();
    ASSERT_EQ(buttons.size(), 2);
    // The English label is picked because the dialog was shown in "en".
    EXPECT_EQ(buttons[0].toMap()["label"], "Shot");
    // A control without id or label goes by its event.
    EXPECT_EQ(buttons[1].toMap()["label"], "TIMEOUT");
    EXPECT_EQ(buttons[1].toMap()["key"], "sport_engine.operator_control.button.TIMEOUT");
    click("session.live_tagging.switcher.tags");
    ASSERT_EQ(m_flow->mode(), SceneCreationFlow::Mode::Tags);
    EXPECT_TRUE(shows("session.scene_creation.dialog_create_with_range_button"));
    click("session.live_tagging.switcher.events");
    ASSERT_EQ(m_flow->mode(), SceneCreationFlow::Mode::Events);

    // This key ends in the control's id, "shot", and not in its event "SHOT"; the event's name is
    // used when there is no id.
    click("sport_engine.operator_control.button.shot");
    // Waits for the message as well as for idle. The store holds no session, so the event is
    // refused, and the flow has to report that and still finish.
    ASSERT_TRUE(runUntil([&] { return m_flow->idle() && !m_failures->messages.empty(); }, 5s));
    EXPECT_EQ(m_failures->messages, std::vector<std::string>{"Session not found"});
    EXPECT_TRUE(m_scenes.empty());
    EXPECT_TRUE(m_log.playing) << "playback resumes after the event as after any outcome";

    // The next dialog starts undecided again.
    m_flow->chooseMode(SceneCreationFlow::Mode::Tags);
    openDialog();
    EXPECT_EQ(m_flow->mode(), SceneCreationFlow::Mode::Events);
    m_flow->dismiss();
}
