/*
 * Runs a real session page container over fake watches, and checks that the bridges carry its
 * published commands to the player, the viewport, the side bar menu and the notice centre. A
 * session added to the fake watch makes the page publish a state; a bridge compares that state
 * with what it applied last and acts on the difference. Player and viewport fakes write to one
 * shared log, which the tests read. Time stands still unless the manual timer source is advanced.
 * Bridges refer to the container, so they are dropped before it is closed and destroyed.
 */
#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/intent_bridges.h"
#include "app/features/session/session_page_bloc.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_item.h"

#include "domain/models/playback/video_track.h"
#include "panzoomer/controller/view_controller.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/fakes/fake_media_server_playback_gateway.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_playback_intent_driver.h"
#include "tests/fakes/fake_session_watch.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// A fixed moment, 50 times 365 days after the clock's epoch, so that no test depends on the time
// of the run.
const auto sessionStart = Clock::time_point{} + std::chrono::hours{24 * 365 * 50};

/// The fake player's commands, with a seek state the test steers.
class FakeCommands : public SessionPlayerCommands
{
public:
    explicit FakeCommands(test::FakePlayer &player) : m_player(player) {}
    ZavroVideoPlayerController &controller() override { return m_player; }
    void setFailure(const std::string &videoId, const Failure &) override
    {
        failures.push_back(videoId);
    }
    // Source errors share the list with failed videos, and the brackets keep them apart from a
    // video id.
    void setSourceError(const Failure &) override { failures.push_back("(source)"); }
    QCoro::Task<> showLivestream() override
    {
        ++liveEdges;
        co_return;
    }
    void setLiveSourceAvailable(bool available) override { liveSource.push_back(available); }
    // Answers from the same subject that feeds the stream, so the direct question and the stream
    // cannot disagree.
    bool isSeeking() const override { return seeking.value(); }
    Stream<bool> seekingStream() const override { return seeking.stream(); }

    std::vector<std::string> failures;
    std::vector<bool> liveSource;
    int liveEdges = 0;
    BehaviorSubject<bool> seeking{false};

private:
    test::FakePlayer &m_player;
};

using FakeDriver = FakePlaybackIntentDriver;

// Starts with the session and lasts 30 min, so an offset into the session is the same offset into
// the video. A scene at start + 2 min therefore lies at position 2 min.
Media video(const std::string &uuid, bool recording = false)
{
    Media m;
    m.uuid = uuid;
    m.startTime = sessionStart;
    m.duration = 30min;
    m.size = {1920, 1080};
    m.isRecording = recording;
    m.isStatic = false;
    m.format =
        MediaFormat{"HlsHevc", "http://127.0.0.1:7000/" + uuid + "/vod.m3u8", {}, std::nullopt, {}};
    return m;
}

Scene sceneAt(const std::string &uuid, Clock::time_point start)
{
    Scene scene;
    scene.uuid = uuid;
    scene.startTime = start;
    scene.duration = 10s;
    return scene;
}

Session sessionWith(std::vector<Media> media, std::vector<SessionEvent> events = {})
{
    Session s;
    s.sessionId = "session_1";
    s.startTime = sessionStart;
    s.media = std::move(media);
    s.events = std::move(events);
    return s;
}

// The log, player and other fakes are declared before the cubits and the container, and are
// therefore destroyed after them.
class IntentBridgesTest : public ::testing::Test
{
protected:
    // May be called again within one test. The cubits come first because the services take raw
    // pointers to them, and a repeated call replaces them, so the previous container has to be
    // gone by then.
    void makeBloc(PlaybackArchitectureMode mode = PlaybackArchitectureMode::Legacy)
    {
        isPlaying = std::make_unique<IsPlayingCubit>(player);
        position = std::make_unique<PlayerPositionCubit>(player);
        SessionPageServices services;
        services.player = &player;
        services.isPlaying = isPlaying.get();
        services.position = position.get();
        services.session = &sessions;
        services.onlineState = &online;
        services.architecture = PlaybackArchitectureDecision{mode};
        // The gateway is handed over for the registry mode alone; the legacy mode runs with a null
        // one.
        services.playbackGateway =
            mode == PlaybackArchitectureMode::RegistryV2 ? &gateway : nullptr;
        services.timers = timers;
        // The page's clock is frozen at two days after the session's start.
        services.clock = [] { return sessionStart + 48h; };
        bloc = std::make_unique<SessionPageBloc>("entity_1", "session_1", std::move(services));
    }
    // Null until the page is loaded. The pointer leads into the container's current state, so ask
    // again after each event instead of keeping it.
    const SessionPageLoaded *loaded() const
    {
        return std::get_if<SessionPageLoaded>(&bloc->state());
    }
    // A fixed number of passes, which is what a check that nothing happened needs: there is no
    // condition to wait for.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    test::PlayerLog log;
    test::FakePlayer player{log};
    FakeCommands commands{player};
    FakeMediaServerPlaybackGateway gateway;
    FakeOnlineStateRepository online;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    test::FakeSessionWatch sessions;
    std::unique_ptr<IsPlayingCubit> isPlaying;
    std::unique_ptr<PlayerPositionCubit> position;
    std::unique_ptr<SessionPageBloc> bloc;
};

TEST_F(IntentBridgesTest, ACommandIsAppliedOnceAndOnlyWhenItChanged)
{
    makeBloc();
    sessions.add(sessionWith({video("m-a")}));
    ASSERT_TRUE(loaded() && loaded()->lastIntent);
    // A bridge built after the load was published does not repeat it.
    PlaybackIntentBridge late(*bloc, &commands, {}, timers);
    bloc->add(SessionPageFilterFavoritesToggled{});
    settle();
    // The load was already in the state when the bridge was built, and a later state that carries
    // the same command does not set it off.
    EXPECT_TRUE(log.loads.empty());

    // Two pauses in a row are two commands; a state for a filter change carries the second on.
    bloc->add(SessionPageTacticsToggled{true});
    bloc->add(SessionPageTacticsToggled{false});
    // Puts the fake player back to playing between two pause commands. Without this the second
    // pause would leave no trace, since the first one had already stopped the player.
    log.playing = true;
    bloc->add(SessionPageTacticsToggled{true});
    settle();
    EXPECT_FALSE(log.playing);
    // The same trick the other way round: if the filter change applied the old pause again,
    // playing would turn false.
    log.playing = true;
    bloc->add(SessionPageFilterFavoritesToggled{});
    settle();
    EXPECT_TRUE(log.playing) << "an unchanged command is not applied again";
}

// A bridge starts either from the next change or with the commands already in the state. The two
// starts differ in the first load and the first content size, 0 against 1, and behave alike
// afterwards.
TEST_F(IntentBridgesTest, BridgesBuiltAfterTheFirstLoadApplyItOnlyWhenToldToStartWithIt)
{
    // The session page chose its first video before the bridges were built, as it does when its
    // watches answer at once.
    for (const auto start : {BridgeStart::FromNextChange, BridgeStart::ApplyCurrent}) {
        const bool applies = start == BridgeStart::ApplyCurrent;
        SCOPED_TRACE(applies ? "starting with the current commands" : "from the next change");
        // The fixture lives through the whole loop, so the log is emptied before each round.
        log = {};
        makeBloc();
        sessions.add(sessionWith({video("m-a")}));
        ASSERT_TRUE(loaded() && loaded()->lastIntent && loaded()->viewportIntent);
        test::FakeViewPort view(log);
        // Held by pointer so that the bridges can be dropped at the end of the round, before the
        // container.
        auto playback = std::make_unique<PlaybackIntentBridge>(
            *bloc, &commands, PlaybackIntentDriverFactory{}, timers, start);
        auto viewport = std::make_unique<ViewportIntentBridge>(*bloc, view, start);
        settle();
        // Counted before any further event, so the difference can only come from the way the
        // bridge was started.
        EXPECT_EQ(log.loads.size(), applies ? 1u : 0u);
        EXPECT_EQ(log.contentSizes.size(), applies ? 1u : 0u);

        // Either way the next state of the same commands repeats nothing.
        bloc->add(SessionPageFilterFavoritesToggled{});
        settle();
        EXPECT_EQ(log.loads.size(), applies ? 1u : 0u);
        EXPECT_EQ(log.contentSizes.size(), applies ? 1u : 0u);
        viewport.reset();
        playback.reset();
        bloc->close();
        bloc.reset();
    }
}

TEST_F(IntentBridgesTest, APausedRecordingOpensHalfASecondBeforeItsEndUnlessANewerLoadCame)
{
    struct Case
    {
        const char *name;
        std::optional<std::chrono::milliseconds> duration;
        bool secondLoad;
        std::vector<std::chrono::milliseconds> seeks;
    };
    // The target is the duration less half a second, and not below zero: 60 s gives 59.5 s, while
    // 400 ms would give -100 ms and lands at 0. Without a duration, or after a newer load, no seek
    // is made.
    const std::vector<Case> cases{
        {"a long recording", 60s, false, {59500ms}},
        {"a 400 ms recording lands at zero", 400ms, false, {0ms}},
        {"no duration within 5 s", std::nullopt, false, {}},
        {"a second load cancels the seek", 60s, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log = {};
        makeBloc();
        auto bridge = std::make_unique<PlaybackIntentBridge>(*bloc, &commands,
                                                             PlaybackIntentDriverFactory{}, timers);
        sessions.add(sessionWith({video("a-rec", true), video("b-other")}));
        // The bridge must have issued the first load before a second one can overtake it.
        ASSERT_TRUE(test::runUntil([&] { return log.loads.size() == 1; }));
        settle();
        // The second load comes before the duration is known, so the seek still waiting belongs to
        // a video that is no longer the one to show.
        if (c.secondLoad) {
            bloc->add(SessionPageMediaSelected{video("b-other"), std::nullopt,
                                               MediaSelectionPlaybackPolicy::ForcePaused, false,
                                               std::nullopt});
            ASSERT_TRUE(test::runUntil([&] { return log.loads.size() == 2; }));
        }
        if (c.duration) {
            player.publishPosition(*c.duration);
        } else {
            // Lets the 5 s wait for a duration run out without any real waiting.
            timers->advance(5s);
        }
        settle();
        EXPECT_EQ(log.seeks, c.seeks);
        bridge.reset();
        bloc->close();
        bloc.reset();
    }
}

TEST_F(IntentBridgesTest, ASceneSeekPlaysOnceTheSeekEndsOrAfterTenSeconds)
{
    makeBloc();
    PlaybackIntentBridge bridge(*bloc, &commands, {}, timers);
    const auto scene = sceneAt("scene-1", sessionStart + 2min);
    sessions.add(sessionWith({video("m-a")}, {scene}));
    ASSERT_TRUE(test::runUntil([&] { return log.loads.size() == 1; }));
    // Stays true to the end of the test, so what starts playback here is the time limit and not
    // the end of the seek.
    commands.seeking.add(true);
    log.playing = false;

    bloc->add(SessionPageEventSelected{scene});
    ASSERT_TRUE(test::runUntil([&] { return log.seeks.size() == 1; }));
    // The scene's start less the video's start, both counted from the session's start.
    EXPECT_EQ(log.seeks.front(), 2min);
    timers->advance(9s);
    settle();
    EXPECT_FALSE(log.playing) << "still waiting for the seek";
    // Completes the ten seconds, 9 + 1. The check before it shows that playback does not begin
    // early.
    timers->advance(1s);
    EXPECT_TRUE(test::runUntil([&] { return log.playing; }));
}

TEST_F(IntentBridgesTest, HidingTheSideBarOrChoosingAnotherMenuEndsTheEditing)
{
    const auto scene = sceneAt("scene-1", sessionStart + 1min);
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "another menu");
        makeBloc();
        // Two children are needed: the editing menu, which the bridge selects, and another one to
        // switch to.
        SideBarMenuController menu(SideBarMenuItem::make(
            "root", 0, 0,
            {.children = {SideBarMenuItem::make("scene", 240, 520),
                          SideBarMenuItem::make(MenuStateBridge::editingMenu, 240, 520)}}));
        auto bridge = std::make_unique<MenuStateBridge>(*bloc, &menu);
        sessions.add(sessionWith({video("m-a")}, {scene}));
        bloc->add(SessionPageEventEditingToggled{true, scene});
        ASSERT_TRUE(loaded()->isEditing);
        // The bridge works in both directions: editing that begins on the page opens the menu, and
        // below, leaving the menu ends the editing on the page.
        EXPECT_EQ(menu.currentId().toStdString(), MenuStateBridge::editingMenu);
        // Choosing the editing menu again changes nothing.
        menu.select(std::string(MenuStateBridge::editingMenu));
        EXPECT_TRUE(loaded()->isEditing);

        if (hide)
            menu.toggleVisibility();
        else
            menu.select(std::string("scene"));
        // The end of editing may reach the state only after some loop turns, so it is waited for.
        EXPECT_TRUE(test::runUntil([&] { return !loaded()->isEditing; }));
        // Leaving the menu also gives up the selected scene, not just the editing flag.
        EXPECT_FALSE(loaded()->selectedEvent);
        bridge.reset();
        bloc->close();
        bloc.reset();
    }
}

TEST_F(IntentBridgesTest, TheArchiveNoticeGoesWhenThePageIsLeft)
{
    makeBloc();
    auto centre = std::make_shared<AppNoticeCenter>(timers);
    // The centre is obtained through a function that holds its own shared pointer, so it can still
    // be reached after the bridge is gone.
    auto bridge = std::make_unique<ArchiveUpdatingNoticeBridge>(
        *bloc, [centre] { return centre; }, [] { return std::string("archive is updating"); });
    auto recording = video("m-rec", true);
    // The recording covers the first 10 min and the scene lies at 20 min, past its end. Selecting
    // that scene is what raises the notice.
    recording.duration = 10min;
    const auto lateScene = sceneAt("scene-late", sessionStart + 20min);
    sessions.add(sessionWith({recording}, {lateScene}));
    ASSERT_TRUE(test::runUntil([&] { return loaded() && loaded()->selectedMedia; }));

    bloc->add(SessionPageEventSelected{lateScene});
    ASSERT_TRUE(test::runUntil([&] { return loaded()->archiveUpdatingNotice.has_value(); }));
    const auto ids = [&centre] {
        std::vector<std::string> out;
        for (const auto &spec : centre->visible())
            out.push_back(spec.id);
        return out;
    };
    ASSERT_EQ(ids(), std::vector<std::string>{ArchiveUpdatingNoticeBridge::noticeId});
    EXPECT_EQ(centre->visible().front().message, "archive is updating");

    bridge.reset();
    EXPECT_EQ(ids().size(), 1u) << "not removed during the tear-down itself";
    // The removal arrives on a later loop turn, when the bridge no longer exists, so it must not
    // depend on the bridge.
    EXPECT_TRUE(test::runUntil([&] { return ids().empty(); }));
}

TEST_F(IntentBridgesTest, TheRegistryPathHandsEveryCommandToItsDriver)
{
    makeBloc(PlaybackArchitectureMode::RegistryV2);
    // Filled in by the factory, so that the test can read the driver's calls and use the hooks the
    // bridge passed in.
    std::shared_ptr<FakeDriver> driver;
    PlaybackIntentDriverHooks hooks;
    // Captures by reference, so driver and hooks are declared before the bridge. The factory's
    // player and gateway are ignored, because the fake driver only records.
    const auto factory = [&](ZavroVideoPlayerController &, MediaServerPlaybackGateway &,
                             PlaybackIntentDriverHooks given) {
        hooks = std::move(given);
        driver = std::make_shared<FakeDriver>();
        return driver;
    };
    auto bridge = std::make_unique<PlaybackIntentBridge>(*bloc, &commands, factory, timers);
    ASSERT_TRUE(bridge->hasDriver());
    const auto scene = sceneAt("scene-1", sessionStart + 1min);
    sessions.add(sessionWith({video("m-a")}, {scene}));
    // One call at first, then two more for the selected scene: a seek followed by play, in that
    // order.
    ASSERT_TRUE(test::runUntil([&] { return driver->calls.size() == 1; }));
    EXPECT_EQ(driver->calls.front(), "load m-a play");

    bloc->add(SessionPageEventSelected{scene});
    ASSERT_TRUE(test::runUntil([&] { return driver->calls.size() == 3; }));
    // The seek target is written in microseconds: 1 min is 60000000.
    EXPECT_EQ(driver->calls[1], "seek 60000000");
    EXPECT_EQ(driver->calls[2], "play");
    EXPECT_TRUE(log.loads.empty()) << "the player is never driven directly";
    // The driver asks the page what follows a track.
    EXPECT_EQ(hooks.continuationResolver("other").status, ChainContinuationStatus::End);

    bridge.reset();
    // The test's own shared pointer keeps the driver alive after the bridge is gone, so the flag
    // can still be read.
    EXPECT_TRUE(driver->disposed);
    bloc->close();
}

TEST_F(IntentBridgesTest, ViewportAndVideoSizeReachTheViewport)
{
    makeBloc();
    test::FakeViewPort view(log);
    ViewportIntentBridge viewport(*bloc, view);
    VideoSizeBridge size(player, view);
    sessions.add(sessionWith({video("m-a")}));
    // Checked without turning the loop: the size is handed on while the session is being added.
    ASSERT_EQ(log.contentSizes.size(), 1u);
    EXPECT_EQ(log.contentSizes.front(), (VideoSize{1920, 1080}));

    // Three values are published: 1280 x 720 twice, then a size of zero. Only the first adds an
    // entry, which makes two with the video's own size from the session.
    ZavroVideoPlayerValue value;
    value.video = VideoInfo{};
    value.video->size = {1280, 720};
    player.publish(value);
    player.publish(value);
    value.video->size = {};
    player.publish(value);
    ASSERT_EQ(log.contentSizes.size(), 2u) << "a repeated or zero size is not handed on";
    EXPECT_EQ(log.contentSizes.back(), (VideoSize{1280, 720}));
}

TEST_F(IntentBridgesTest, AFittingVideoSizeBridgeLetterboxesEveryPictureSizeInTheViewport)
{
    // The plain surface's small picture (320 x 180) fills the area's width in a wide area and its
    // height in a tall one, instead of standing at its own size in the middle.
    struct Case
    {
        ViewSize area;
        VideoSize picture;
        double scale;
    };
    // The scale is the smaller of the width and the height ratio, so the whole picture stays
    // visible. For 1030 x 800 and 320 x 180 these are 3.22 and 4.44, so the width decides; for
    // 1600 x 600 they are 5 and 3.33, so the height does.
    const Case cases[] = {
        {{1030, 800}, {320, 180}, 1030.0 / 320.0},
        {{1600, 600}, {320, 180}, 600.0 / 180.0},
        {{1030, 800}, {1920, 1080}, 1030.0 / 1920.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.area.width) + "x" + std::to_string(c.area.height) + " " +
                     std::to_string(c.picture.width));
        // The real view controller takes the place of the fake here, since the scale it works out
        // is what is checked.
        ViewController view;
        // The area has to be known before a picture can be fitted into it.
        view.updateViewPort(c.area);
        VideoSizeBridge size(player, view);
        ZavroVideoPlayerValue value;
        value.video = VideoInfo{};
        value.video->size = c.picture;
        player.publish(value);
        EXPECT_DOUBLE_EQ(view.value().trafo().scale(), 1.0) << "no scaling keeps the scale";
        // Set after the size arrived, the scaling fits the size already handed on.
        size.setScaling(ContentScaling::Fit);
        EXPECT_NEAR(view.value().trafo().scale(), c.scale, 1e-9);
        // A picture twice as large needs half the scale to fill the same area.
        value.video->size = {c.picture.width * 2, c.picture.height * 2};
        player.publish(value);
        EXPECT_NEAR(view.value().trafo().scale(), c.scale / 2, 1e-9) << "a new size is fitted";
    }
}

TEST_F(IntentBridgesTest, TheLiveSourceIsToldAtOnceOnlyWhenItIsMissing)
{
    auto live = video("m-live");
    live.isLive = true;
    live.format->liveUrl = "http://127.0.0.1:7000/m-live/live.m3u8";
    // The live stream comes from the recorder, on the same host and port as the connected recorder
    // in `withBox`. Whether the online state names that recorder decides whether the source can be
    // reached.
    live.format->remoteUrls = {{"http://127.0.0.1:8080/live.m3u8", MediaSource::Recorder}};
    const auto withBox =
        FakeOnlineStateRepository::online(ConnectedRecorderInfo{"box", "http://127.0.0.1:8080"});
    for (const bool reachable : {false, true}) {
        SCOPED_TRACE(reachable ? "reachable" : "out of reach");
        commands.liveSource.clear();
        // Set before the page is built, so the first loaded state already holds the right
        // availability.
        online.set(reachable ? withBox : FakeOnlineStateRepository::online());
        makeBloc();
        sessions.add(sessionWith({live}));
        ASSERT_EQ(loaded()->liveSourceUnavailable, !reachable);
        auto bridge = std::make_unique<LiveSourceAvailabilityBridge>(*bloc, &commands);
        // A bridge that starts with a missing source says so at once. If the source is there it
        // stays silent, and the list is empty.
        EXPECT_EQ(commands.liveSource, reachable ? std::vector<bool>{} : std::vector<bool>{false});
        // Turns the availability round, so both directions are covered: lost after a reachable
        // start, found after an unreachable one.
        online.set(reachable ? FakeOnlineStateRepository::online() : withBox);
        EXPECT_EQ(commands.liveSource.back(), !reachable) << "each change is told";
        // Dropped before the container, and before the next round changes the online state again.
        bridge.reset();
        bloc->close();
        bloc.reset();
    }
}

} // namespace
} // namespace zavro
