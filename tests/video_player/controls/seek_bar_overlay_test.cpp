#include "video_player/controls/seek_bar_overlay.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

const SessionTime kickOff = SessionTime{} + 1'700'000'000s;

/// A 100-second video that started at kick-off.
VideoInfo match()
{
    VideoInfo video{"v", {1920, 1080}};
    video.vodUrl = "http://127.0.0.1:9/v.m3u8";
    video.startTime = kickOff;
    return video;
}

} // namespace

TEST(SeekBarOverlay, MarkersArePinnedToTheVideoAndIconsOutsideItAreHidden)
{
    const auto video = match();
    EXPECT_EQ(markerFraction(&video, 100s, kickOff - 5s), 0.0);
    EXPECT_EQ(markerFraction(&video, 100s, kickOff + 150s), 1.0);
    EXPECT_EQ(markerFraction(&video, 100s, kickOff + 25s), 0.25);
    EXPECT_EQ(iconFraction(&video, 100s, kickOff - 5s), std::nullopt);
    EXPECT_EQ(iconFraction(&video, 100s, kickOff + 150s), std::nullopt);
    EXPECT_EQ(iconFraction(&video, 100s, kickOff + 100s), 1.0);
    EXPECT_EQ(markerFraction(&video, 0s, kickOff), std::nullopt);
    EXPECT_EQ(markerFraction(nullptr, 100s, kickOff), std::nullopt);
    VideoInfo unplaced = video;
    unplaced.startTime.reset();
    EXPECT_EQ(markerFraction(&unplaced, 100s, kickOff), std::nullopt);
}

TEST(SeekBarOverlay, HandlesDoNotPassEachOtherAndADroppedBandStaysUntilTheHostMovesIt)
{
    const auto video = match();
    SeekBarMarkerEdit edit(kickOff + 20s, kickOff + 40s);
    const double width = 1000;
    EXPECT_EQ(edit.releaseStart(video, 100s), std::nullopt) << "released without a drag";

    edit.dragStart(500, width, &video, 100s);
    EXPECT_EQ(edit.span(&video, 100s), (SeekBarMarkerEdit::Span{0.4, 0.4}));
    edit.dragEnd(-700, width, &video, 100s);
    EXPECT_EQ(edit.span(&video, 100s), (SeekBarMarkerEdit::Span{0.4, 0.4}));
    edit.dragStart(-100, width, &video, 100s);
    edit.dragEnd(200, width, &video, 100s);
    EXPECT_EQ(edit.span(&video, 100s), (SeekBarMarkerEdit::Span{0.3, 0.6}));
    const auto released = edit.releaseEnd(video, 100s);
    ASSERT_TRUE(released);
    EXPECT_EQ(released->start, kickOff + 30s);
    EXPECT_EQ(released->end, kickOff + 60s);

    // The host answers with the same times: the band stays; with other times: it follows them.
    edit.setTimes(kickOff + 20s, kickOff + 40s);
    EXPECT_EQ(edit.span(&video, 100s), (SeekBarMarkerEdit::Span{0.3, 0.6}));
    edit.setTimes(kickOff + 30s, kickOff + 60s);
    EXPECT_EQ(edit.span(&video, 100s), (SeekBarMarkerEdit::Span{0.3, 0.6}));
    edit.setTimes(kickOff + 10s, kickOff + 90s);
    EXPECT_EQ(edit.span(&video, 100s), (SeekBarMarkerEdit::Span{0.1, 0.9}));
}

TEST(SeekBarOverlay, IconsGrowAsThePlayheadPassesAndOnlyThoseNearItAreResized)
{
    EXPECT_EQ(overlayIconScale(0.5, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(overlayIconScale(0.5, 0.515), 1.5);
    EXPECT_EQ(overlayIconScale(0.5, 0.53), 1.0);
    EXPECT_EQ(overlayIconScale(0.5, 0.9), 1.0);

    SeekBarIconScales scales;
    scales.setIcons({0.1, std::nullopt, 0.5, 0.52, 0.9});
    auto changed = scales.moveTo(0.5);
    EXPECT_EQ(scales.scaleOf(2), 2.0);
    EXPECT_GT(scales.scaleOf(3), 1.0);
    EXPECT_EQ(changed.size(), 2u) << "only the two icons near the playhead";
    changed = scales.moveTo(0.9);
    EXPECT_EQ(scales.scaleOf(2), 1.0) << "left behind: back to its size";
    EXPECT_EQ(scales.scaleOf(3), 1.0);
    EXPECT_EQ(scales.scaleOf(4), 2.0);
    EXPECT_EQ(scales.scaleOf(0), 1.0);
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_TRUE(scales.moveTo(0.9).empty());
}
