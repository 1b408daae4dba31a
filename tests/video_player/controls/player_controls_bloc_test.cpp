/*
 * Runs the state container behind the player controls over a full controller with a fake engine
 * and a virtual clock. Events go into the container, which changes its own state or commands the
 * controller, and the controller's changes show up in that state again. Fading and backward
 * scrubbing are timed, so a test makes them happen by advancing the clock. The container has to be
 * closed before the controller beneath it goes away.
 */
#include "video_player/controls/player_controls_bloc.h"

#include "tests/video_player/controller/controller_fixture.h"
#include "video_player/controller/clamped_zavro_video_player_controller.h"
#include "video_player/native/stateful_player.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// A loaded, paused two-minute archive with the controls' container over its controller.
struct ControlsFixture : ControllerFixture
{
    std::unique_ptr<PlayerControlsBloc> bloc;

    explicit ControlsFixture(bool loaded = true)
    {
        vod().openedDuration = 120s;
        if (loaded) {
            EXPECT_TRUE(load(vodVideo(), std::nullopt, false).ok());
            time.advance(500ms);
        }
        bloc = std::make_unique<PlayerControlsBloc>(*controller, time.clock());
    }
    // Closes the container before the base class disposes the controller. A test may have closed
    // it already, so a second close has to be harmless.
    ~ControlsFixture() { bloc->close(); }
    const PlayerControlsState &state() const { return bloc->state(); }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void play()
    {
        runTask(controller->play());
        ASSERT_TRUE(state().isPlaying);
    }
};

} // namespace

TEST(PlayerControlsBloc, ControlsFadeTwoSecondsAfterTheLastRefreshOnlyWhilePlaying)
{
    ControlsFixture f;
    EXPECT_TRUE(f.state().isActive);
    EXPECT_TRUE(f.state().controlsVisible);
    f.time.advance(10s);
    EXPECT_TRUE(f.state().controlsVisible) << "a paused video keeps its controls";

    f.play();
    f.time.advance(1500ms);
    // Restarts the two seconds at 1.5 s: the controls are still there 1.999 s later and fade 1 ms
    // after that, 3.5 s after playback began.
    f.bloc->add(PlayerControlsTimingRefreshed{});
    f.time.advance(1999ms);
    EXPECT_TRUE(f.state().controlsVisible);
    f.time.advance(1ms);
    EXPECT_FALSE(f.state().controlsVisible);

    // A tap shows them again, and nothing restarts the countdown: they stay.
    f.bloc->add(PlayerControlsVisibilityToggled{});
    EXPECT_TRUE(f.state().controlsVisible);
    f.time.advance(10s);
    EXPECT_TRUE(f.state().controlsVisible);
    f.bloc->add(PlayerControlsVisibilityToggled{});
    EXPECT_FALSE(f.state().controlsVisible);
    f.bloc->add(PlayerControlsVisibilityToggled{});

    // The speed menu holds the fade while it is open and shows the video as not playing.
    f.bloc->add(PlayerControlsAutoFadeToggled{false});
    EXPECT_FALSE(f.state().isPlaying);
    f.time.advance(10s);
    EXPECT_TRUE(f.state().controlsVisible);
    // Closing the menu starts a countdown by itself, with no refresh event needed.
    f.bloc->add(PlayerControlsAutoFadeToggled{true});
    EXPECT_TRUE(f.state().isPlaying);
    f.time.advance(2s);
    EXPECT_FALSE(f.state().controlsVisible);
}

TEST(PlayerControlsBloc, FollowsWhetherASourceIsLoadedSeekableAndLive)
{
    ControlsFixture f(false);
    EXPECT_FALSE(f.state().isActive);
    ASSERT_TRUE(f.load(liveVideo(f.time.now() - 60s)).ok());
    EXPECT_TRUE(f.state().isActive);
    EXPECT_TRUE(f.state().isLive);
    EXPECT_TRUE(f.state().isSeekable);
    // Without an archive address there is nothing to seek in, although the video is live and
    // loaded.
    VideoInfo liveOnly{"live-only", {160, 90}};
    liveOnly.liveUrl = "http://127.0.0.1:9/live-only.m3u8";
    ASSERT_TRUE(f.load(liveOnly).ok());
    EXPECT_FALSE(f.state().isSeekable);
}

TEST(PlayerControlsBloc, AScrubRestoresTheRateAndPlaysOnOnlyAfterAFastScrubOfAPlayingVideo)
{
    struct Case
    {
        const char *name;
        bool playingBefore;
        double endSpeed;
        bool playingAfter;
    };
    // Playback goes on only if the video played before and the last speed was fast in either
    // direction: 0.5 is too slow, while -1 and 2 are enough.
    const Case cases[] = {
        {"slow forward scrub of a playing video", true, 0.5, false},
        {"fast backward scrub of a playing video", true, -1.0, true},
        {"fast forward scrub of a playing video", true, 2.0, true},
        {"fast forward scrub of a paused video", false, 2.0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ControlsFixture f;
        // A rate other than 1 tells the viewer's own rate, restored after the scrub, from a plain
        // reset to normal speed.
        runTask(f.controller->setPlaybackSpeed(1.5));
        if (c.playingBefore)
            f.play();
        f.bloc->add(PlayerControlsScrubbingStarted{});
        EXPECT_TRUE(f.state().isScrubbing);
        EXPECT_FALSE(f.controller->isVisiblePlayerPlaying());
        f.bloc->add(PlayerControlsScrubbingUpdated{c.endSpeed});
        f.time.advance(1s);
        f.bloc->add(PlayerControlsScrubbingStopped{});
        f.time.advance(1s);
        EXPECT_FALSE(f.state().isScrubbing);
        EXPECT_EQ(f.controller->isVisiblePlayerPlaying(), c.playingAfter);
        EXPECT_EQ(f.controller->playbackSpeed(), 1.5);
    }
}

TEST(PlayerControlsBloc, TheForwardThresholdAndUpdatesOutsideAScrub)
{
    ControlsFixture f;
    // 0.5 lies well above the threshold, so only the absence of a scrub keeps the video paused.
    f.bloc->add(PlayerControlsScrubbingUpdated{0.5});
    EXPECT_FALSE(f.controller->isVisiblePlayerPlaying()) << "no scrub runs";
    f.bloc->add(PlayerControlsScrubbingStarted{});
    // 0.01 is still enough to play forward, and it reaches the controller unrounded; 0.0099 pauses
    // the video again.
    f.bloc->add(PlayerControlsScrubbingUpdated{0.01});
    EXPECT_TRUE(f.controller->isVisiblePlayerPlaying());
    f.time.advance(100ms);
    EXPECT_EQ(f.controller->playbackSpeed(), 0.01);
    f.bloc->add(PlayerControlsScrubbingUpdated{0.0099});
    EXPECT_FALSE(f.controller->isVisiblePlayerPlaying());
    f.bloc->add(PlayerControlsScrubbingStopped{});
}

TEST(PlayerControlsBloc, ABackwardScrubOfAClampedControllerStaysInsideTheWindow)
{
    ControlsFixture f;
    // The first container works on the inner controller. It is closed so that only the one over
    // the window reacts to the scrub.
    f.bloc->close();
    // 52 s is two seconds into the window, room for exactly two steps.
    runTask(f.controller->seekTo(52s));
    f.time.advance(1s);
    ClampedZavroVideoPlayerController clamped(PlayerSceneClamp{50s, 30s}, *f.controller);
    f.bloc = std::make_unique<PlayerControlsBloc>(clamped, f.time.clock());
    std::vector<std::chrono::milliseconds> userSeeks;
    auto marks = f.controller->userSeeks().listen([&](const auto &p) { userSeeks.push_back(p); });

    f.vod().seeks.clear();
    f.bloc->add(PlayerControlsScrubbingStarted{});
    f.bloc->add(PlayerControlsScrubbingUpdated{-2.0});
    // Two steps back of one second each, then the window's start holds.
    for (int i = 0; i < 4; ++i) {
        // At speed -2, half a second of clock time is one second of video: 52, 51, 50, and then no
        // further.
        f.time.advance(500ms);
        // Brings the engine to where the controller has sought, so the next step starts from
        // there.
        f.vod().setPosition(f.controller->position());
    }
    f.bloc->add(PlayerControlsScrubbingStopped{});
    ASSERT_FALSE(f.vod().seeks.empty());
    for (const auto seek : f.vod().seeks)
        EXPECT_GE(seek, 50s);
    EXPECT_EQ(f.vod().seeks.front(), 51s);
    // However many steps the scrub took, it leaves one user mark, at the place where it ended.
    ASSERT_EQ(userSeeks.size(), 1u);
    EXPECT_EQ(userSeeks.front(), 50s);
    // The clamped controller is declared after the fixture and so is destroyed before it; the
    // container must let go of it first.
    f.bloc->close();
}
