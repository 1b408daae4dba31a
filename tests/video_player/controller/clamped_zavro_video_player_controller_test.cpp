/*
 * Runs a controller that shows a 30 s window of an archive, starting at 50 s, on top of a full
 * inner controller with a fake engine. Positions set on the engine travel outwards and must come
 * out relative to the window; seeks travel inwards and must reach the engine as archive times
 * between 50 s and 80 s. Both controllers share that engine, so a test can drive one and read the
 * effect through the other. Disposal must cut off the clamped controller alone.
 */
#include "video_player/controller/clamped_zavro_video_player_controller.h"

#include "tests/video_player/controller/controller_fixture.h"
#include "video_player/native/stateful_player.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// A two-minute archive, loaded and paused, shown through the window from 50 s for 30 s.
struct ClampedFixture : ControllerFixture
{
    std::unique_ptr<ClampedZavroVideoPlayerController> clamped;

    ClampedFixture()
    {
        // The length has to be in place before the load opens the archive; 120 s reaches 40 s past
        // the window's end.
        vod().openedDuration = 120s;
        EXPECT_TRUE(load(vodVideo(), std::nullopt, false).ok());
        time.advance(500ms);
        clamped = std::make_unique<ClampedZavroVideoPlayerController>(PlayerSceneClamp{50s, 30s},
                                                                      *controller);
    }
    // Runs before the base destructor, so the clamped controller lets go while the inner one still
    // exists.
    ~ClampedFixture() { clamped->dispose(); }
    /// The seeks the engine ran once the seek queue settled.
    std::vector<std::chrono::milliseconds> engineSeeksAfter(std::chrono::milliseconds display)
    {
        vod().seeks.clear();
        runTask(clamped->seekTo(display));
        time.advance(1s);
        return vod().seeks;
    }
};

} // namespace

TEST(ClampedZavroVideoPlayerController, ShowsTheWindowAndSeeksInsideIt)
{
    ClampedFixture f;
    std::vector<std::chrono::milliseconds> shown;
    auto subscription = f.clamped->positionStream().listen(
        [&](const auto &position) { shown.push_back(position); });
    // 40 s lies before the window and shows as its start, 65 s is 65 - 50 = 15 s in, and 95 s lies
    // past 80 s and is held at 30 s.
    const struct
    {
        std::chrono::milliseconds inner, display;
    } positions[] = {{40s, 0s}, {65s, 15s}, {95s, 30s}};
    for (const auto &c : positions) {
        f.vod().setPosition(c.inner);
        EXPECT_EQ(f.clamped->position(), c.display) << c.inner.count();
        EXPECT_EQ(shown.back(), c.display) << c.inner.count();
    }

    // A display time is held to 0..30 s and then shifted by 50 s, so 45 s becomes 30 s and lands
    // at 80 s.
    const struct
    {
        std::chrono::milliseconds display, inner;
    } seeks[] = {{-5s, 50s}, {45s, 80s}, {10s, 60s}};
    for (const auto &c : seeks)
        EXPECT_EQ(f.engineSeeksAfter(c.display), std::vector{c.inner}) << c.display.count();

    std::vector<std::chrono::milliseconds> userSeeks;
    auto marks = f.controller->userSeeks().listen([&](const auto &p) { userSeeks.push_back(p); });
    // The mark comes from the inner controller, so it carries archive time: 50 + 12 = 62 s.
    runTask(f.clamped->userSeekTo(12s));
    EXPECT_EQ(userSeeks, std::vector{62'000ms});
}

TEST(ClampedZavroVideoPlayerController, PlayOrPauseStartsTheWindowOverAtItsEnd)
{
    ClampedFixture f;
    // Paused at the window's end: back to its start, playing.
    runTask(f.controller->seekTo(80s));
    f.time.advance(1s);
    ASSERT_EQ(f.clamped->position(), 30s);
    f.vod().seeks.clear();
    runTask(f.clamped->playOrPause());
    f.time.advance(1s);
    EXPECT_EQ(f.vod().seeks, std::vector{50'000ms});
    EXPECT_TRUE(f.controller->visiblePlayer()->isPlaying());

    // Playing: it pauses; paused inside the window: it just plays.
    runTask(f.clamped->playOrPause());
    EXPECT_FALSE(f.controller->visiblePlayer()->isPlaying());
    // Moves away from the window's edges, so the next press has no reason to seek.
    runTask(f.clamped->seekTo(10s));
    f.time.advance(1s);
    f.vod().seeks.clear();
    runTask(f.clamped->playOrPause());
    EXPECT_TRUE(f.controller->visiblePlayer()->isPlaying());
    EXPECT_TRUE(f.vod().seeks.empty());
}

TEST(ClampedZavroVideoPlayerController, ReportsTheWindowLengthAndLeavesTheInnerControllerOnDispose)
{
    ControllerFixture f;
    ClampedZavroVideoPlayerController clamped(PlayerSceneClamp{50s, 30s}, *f.controller);
    // Before anything loaded, the window's length is already the duration.
    EXPECT_EQ(clamped.duration(), 30s);
    std::vector<std::chrono::milliseconds> durations;
    auto subscription =
        clamped.durationStream().listen([&](const auto &d) { durations.push_back(d); });
    EXPECT_EQ(durations, std::vector{30'000ms});

    int values = 0;
    auto valueSubscription = clamped.valueStream().listen([&](const auto &) { ++values; });
    ASSERT_TRUE(f.load(vodVideo()).ok());
    EXPECT_EQ(clamped.value().status, ZavroVideoPlayerStatus::kSuccess);
    const int beforeDispose = values;

    clamped.dispose();
    ASSERT_TRUE(f.load(vodVideo("b")).ok());
    EXPECT_EQ(values, beforeDispose);
    // After disposal the last value stays readable, while the inner controller has gone on to the
    // next video.
    EXPECT_EQ(clamped.value().video->id, "a");
    EXPECT_EQ(f.controller->value().video->id, "b");
    EXPECT_TRUE(f.controller->isPlaying());
}
