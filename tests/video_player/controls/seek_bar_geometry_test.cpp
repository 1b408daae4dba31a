/*
 * Checks the calculations behind the seek bar: the plan of lines to paint, the mapping between
 * time and x, drag and tap targets, the scrub speed and which parts are shown. They turn plain
 * values into plain results, so no clock or engine is needed. The order of lines in a plan
 * matters, as later ones are drawn over earlier ones. A live track is 15 shorter than the bar,
 * with the live dot at its end, and times are mapped over that shorter length.
 */
#include "video_player/controls/seek_bar_geometry.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// Keeps the plan's own order, so the results can be compared as whole lists.
std::vector<SeekBarLine> linesOf(const SeekBarPaintPlan &plan, SeekBarStroke stroke)
{
    std::vector<SeekBarLine> found;
    for (const auto &line : plan.lines) {
        if (line.stroke == stroke)
            found.push_back(line);
    }
    return found;
}

SeekBarPaintInput archive(std::vector<DownloadedRange> ranges = {})
{
    SeekBarPaintInput input;
    input.position = 30s;
    input.duration = 100s;
    input.downloadedRanges = std::move(ranges);
    return input;
}

} // namespace

TEST(SeekBarGeometry, ADurationUnderOneMillisecondPutsEverythingAtTheStart)
{
    SeekBarPaintInput input;
    input.position = 5s;
    // Not zero, but less than one millisecond, and so treated as no length at all: even a position
    // of 5 s stays at x 0.
    input.duration = 999us;
    input.downloadedRanges = {{0s, 5s}};
    const auto plan = planSeekBar(input, 300);
    EXPECT_EQ(plan.thumbX, 0);
    for (const auto stroke : {SeekBarStroke::activeBar, SeekBarStroke::downloadedBar})
        for (const auto &line : linesOf(plan, stroke))
            EXPECT_EQ(line.to, 0);
    EXPECT_EQ(seekBarPositionToX(50s, 100s, 300), 150);
    // Positions outside the video are held at the ends of the track.
    EXPECT_EQ(seekBarPositionToX(150s, 100s, 300), 300);
    EXPECT_EQ(seekBarPositionToX(-1s, 100s, 300), 0);
}

TEST(SeekBarGeometry, DownloadedRangesDimOnlyTheGapsWiderThanHalfAPoint)
{
    struct Case
    {
        const char *name;
        std::vector<DownloadedRange> ranges;
        std::vector<SeekBarLine> downloaded;
        std::vector<SeekBarLine> dimmed;
    };
    const auto down = [](double from, double to) {
        return SeekBarLine{SeekBarStroke::downloadedBar, from, to};
    };
    const auto dim = [](double from, double to) {
        return SeekBarLine{SeekBarStroke::beyondDownloadedDim, from, to};
    };
    // With 100 s on 1000 points, one second is 10 points. An empty list dims nothing, and
    // overlapping ranges are drawn as they come, without merging. In the last row the gaps run
    // from 200 to 200.5 and from 999.5 to 1000, half a point each, so neither is dimmed.
    const Case cases[] = {
        {"no list", {}, {}, {}},
        {"the whole video", {{0s, 100s}}, {down(0, 1000)}, {}},
        {"overlapping ranges", {{0s, 40s}, {30s, 100s}}, {down(0, 400), down(300, 1000)}, {}},
        {"a hole in the middle and at the end",
         {{0s, 20s}, {50s, 60s}},
         {down(0, 200), down(500, 600)},
         {dim(200, 500), dim(600, 1000)}},
        {"gaps of half a point or less stay",
         {{0s, 20s}, {20050ms, 99950ms}},
         {down(0, 200), down(200.5, 999.5)},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = planSeekBar(archive(c.ranges), 1000);
        EXPECT_EQ(linesOf(plan, SeekBarStroke::downloadedBar), c.downloaded);
        EXPECT_EQ(linesOf(plan, SeekBarStroke::beyondDownloadedDim), c.dimmed);
        // The dimming goes over the played part: it is drawn last of the lines.
        if (!c.dimmed.empty()) {
            EXPECT_EQ(plan.lines.back().stroke, SeekBarStroke::beyondDownloadedDim);
        }
    }
}

TEST(SeekBarGeometry, TheLiveEdgeFillsItsDotAndTurnsTheThumbRed)
{
    SeekBarPaintInput live;
    live.isLive = true;
    live.duration = 100s;
    live.recordingDuration = 80s;
    live.position = 100s;
    const auto atEdge = planSeekBar(live, 415);
    EXPECT_EQ(atEdge.trackLength, 400);
    // The lines stop 8 points before the dot's place at 400, while the thumb may go all the way.
    EXPECT_EQ(atEdge.upperLimit, 392);
    EXPECT_TRUE(atEdge.liveDotFilled);
    EXPECT_EQ(atEdge.thumbX, 400) << "the thumb sits on the dot";
    EXPECT_EQ(atEdge.thumbRedness, 1);
    for (const auto &line : atEdge.lines)
        EXPECT_LE(line.to, 392);
    // 80 of 100 s on a track of 400 is 320.
    EXPECT_EQ(linesOf(atEdge, SeekBarStroke::inactiveBar).back().to, 320)
        << "the recorded archive is drawn brighter up to its end";

    live.position = 50s;
    const auto behind = planSeekBar(live, 415);
    EXPECT_FALSE(behind.liveDotFilled);
    EXPECT_EQ(behind.thumbRedness, 0);
    live.position = 90s; // 360: 10 into the 50 before the edge
    // The thumb starts to redden at 350, and 10 points further on it has a third of the full
    // redness.
    EXPECT_NEAR(planSeekBar(live, 415).thumbRedness, 10.0 / 30, 1e-9);

    live.livePulse = 1;
    EXPECT_NEAR(planSeekBar(live, 415).liveCoronaOpacity, 0.5, 1e-6);
    EXPECT_NO_THROW(planSeekBar(live, 10)) << "a live track narrower than its dot";
    // 10 - 15 would be negative, so the limit is held at 0.
    EXPECT_EQ(planSeekBar(live, 10).upperLimit, 0);
}

TEST(SeekBarGeometry, DragsMoveRelativelyWithinTheVideoAndLiveTapsJumpToTheEdge)
{
    // A drag of a tenth of the track moves a tenth of the duration, from where playback stood.
    EXPECT_EQ(seekBarDragPosition(30s, 100s, 40, 400, false), 40s);
    EXPECT_EQ(seekBarDragPosition(30s, 100s, -400, 400, false), 0s);
    EXPECT_EQ(seekBarDragPosition(30s, 100s, 4000, 400, false), 100s);
    // 40 of 400 points is 10 s; measured over the full 415 the drag would fall short of 40 s.
    EXPECT_EQ(seekBarDragPosition(30s, 100s, 40, 415, true), 40s) << "live maps over W - 15";

    EXPECT_EQ(seekBarTapTarget(100, 100s, 400, false), 25s);
    EXPECT_EQ(seekBarTapTarget(100, 100s, 415, true), 25s);
    // 415 - 386 = 29 is within 30 and jumps to the edge. 385 is exactly 30 away and still maps by
    // place: 385 / 400 of 100 s is 96.25 s.
    EXPECT_EQ(seekBarTapTarget(386, 100s, 415, true), 100s) << "within 30 of the right end";
    EXPECT_EQ(seekBarTapTarget(385, 100s, 415, true), 96'250ms);
}

TEST(SeekBarGeometry, TheScrubSpeedGrowsWithTheSquareOfTheOffset)
{
    EXPECT_EQ(scrubSpeedAt(400, 400), 10);
    EXPECT_EQ(scrubSpeedAt(0, 400), -10);
    EXPECT_EQ(scrubSpeedAt(900, 400), 10) << "beyond the end";
    // The offset from the middle is taken as a share of half the width, squared with its sign
    // kept, times 10: 50 / 200 = 0.25, and 0.0625 * 10 = 0.625.
    EXPECT_EQ(scrubSpeedAt(250, 400), 0.625);
    EXPECT_EQ(scrubSpeedAt(200, 400), 0);
    // With no width there is no share to compute, so the result is empty and not a speed of 0.
    EXPECT_EQ(scrubSpeedAt(200, 0), std::nullopt);
}

TEST(SeekBarGeometry, ThePartsShowByTheControlsState)
{
    struct Case
    {
        const char *name;
        PlayerControlsState state;
        double width;
        SeekBarVisibility shown;
    };
    PlayerControlsState visible;
    PlayerControlsState hiddenUnpinned;
    hiddenUnpinned.controlsVisible = false;
    hiddenUnpinned.seekbarPinned = false;
    // A default state is visible and pinned, so this one switches off visibility alone.
    PlayerControlsState hiddenPinned;
    hiddenPinned.controlsVisible = false;
    PlayerControlsState seeking;
    seeking.isSeeking = true;
    PlayerControlsState scrubbing = hiddenUnpinned;
    scrubbing.isScrubbing = true;
    // Seeking and scrubbing go before the fade: the last flag is set only for them, and a scrub
    // shows the second part even with the controls hidden and unpinned.
    const Case cases[] = {
        {"visible", visible, 800, {true, true, true, true, false}},
        {"visible, narrow", visible, 399, {true, true, true, false, false}},
        {"hidden, pinned", hiddenPinned, 800, {true, true, true, false, false}},
        {"hidden", hiddenUnpinned, 800, {false, false, false, false, false}},
        {"seeking", seeking, 800, {false, false, false, true, true}},
        {"scrubbing while hidden", scrubbing, 800, {false, true, false, false, true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(seekBarVisibility(c.state, c.width), c.shown) << c.name;
}
