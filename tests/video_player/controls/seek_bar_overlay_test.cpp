/*
 * Checks how times of a video turn into positions on a seek bar: fractions from 0 to 1 for markers
 * and icons, a draggable band between two handles, icon sizes near the playhead, and icons merged
 * into groups. The shared video is used with a length of 100 s, so one second is one hundredth of
 * the track. The fraction, scale and grouping functions get all they need as arguments. The band
 * and the icon scales keep state between calls, so the order of the statements in those tests
 * matters.
 */
#include "video_player/controls/seek_bar_overlay.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// A fixed instant, not the current time, so the expected times are the same on every run.
const SessionTime kickOff = SessionTime{} + 1'700'000'000s;

/// A 100-second video that started at kick-off.
VideoInfo match()
{
    // The length is not set here: every call under test passes its own duration beside the video.
    VideoInfo video{"v", {1920, 1080}};
    video.vodUrl = "http://127.0.0.1:9/v.m3u8";
    video.startTime = kickOff;
    return video;
}

} // namespace

TEST(SeekBarOverlay, MarkersArePinnedToTheVideoAndIconsOutsideItAreHidden)
{
    const auto video = match();
    // A marker is clamped: -5 s would be -0.05 and becomes 0, and 150 s would be 1.5 and becomes
    // 1. An icon at the same times gets no position, though one exactly at the end (100 s) still
    // counts as inside.
    EXPECT_EQ(markerFraction(&video, 100s, kickOff - 5s), 0.0);
    EXPECT_EQ(markerFraction(&video, 100s, kickOff + 150s), 1.0);
    EXPECT_EQ(markerFraction(&video, 100s, kickOff + 25s), 0.25);
    EXPECT_EQ(iconFraction(&video, 100s, kickOff - 5s), std::nullopt);
    EXPECT_EQ(iconFraction(&video, 100s, kickOff + 150s), std::nullopt);
    EXPECT_EQ(iconFraction(&video, 100s, kickOff + 100s), 1.0);
    // Without a length, a video or a start time there is nothing to measure against, so the result
    // is empty and not 0, which would be a real position.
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

    // 500 of 1000 px is +0.5, which would take the start from 0.2 to 0.7; it stops at the end
    // handle, 0.4. The end dragged by -0.7 is held at the start in the same way.
    edit.dragStart(500, width, &video, 100s);
    EXPECT_EQ(edit.span(&video, 100s), (SeekBarMarkerEdit::Span{0.4, 0.4}));
    edit.dragEnd(-700, width, &video, 100s);
    EXPECT_EQ(edit.span(&video, 100s), (SeekBarMarkerEdit::Span{0.4, 0.4}));
    // Each drag continues from the clamped position, not from where the pointer would have led:
    // 0.4 - 0.1 = 0.3. The unclamped sum, 0.2 + 0.5 - 0.1, would give 0.6.
    edit.dragStart(-100, width, &video, 100s);
    edit.dragEnd(200, width, &video, 100s);
    EXPECT_EQ(edit.span(&video, 100s), (SeekBarMarkerEdit::Span{0.3, 0.6}));
    // Letting go of one handle returns both times, worked back from the fractions: 0.3 and 0.6 of
    // 100 s.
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
    // The scale is 2 at the playhead and 1 from a distance of 0.03 on. Halfway, at 0.015, it is
    // 1.5; that case compares with a tolerance because 0.515 - 0.5 is not exact in binary.
    EXPECT_EQ(overlayIconScale(0.5, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(overlayIconScale(0.5, 0.515), 1.5);
    EXPECT_EQ(overlayIconScale(0.5, 0.53), 1.0);
    EXPECT_EQ(overlayIconScale(0.5, 0.9), 1.0);

    SeekBarIconScales scales;
    // An empty entry keeps its index, so index 2 is the icon at 0.5 and index 3 the one at 0.52.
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
    // Icons 2 and 3 shrink back and icon 4 grows; moving to the same place again changes nothing.
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_TRUE(scales.moveTo(0.9).empty());
}

TEST(SeekBarOverlay, IconsThatWouldOverlapOnTheTrackAreDrawnAsOne)
{
    using Fractions = std::vector<std::optional<double>>;
    const auto members = [](const std::vector<SeekBarIconGroup> &groups) {
        std::vector<std::vector<std::size_t>> all;
        for (const auto &group : groups)
            all.push_back(group.members);
        return all;
    };
    struct Case
    {
        const char *name;
        Fractions fractions;
        double width;
        std::vector<std::vector<std::size_t>> groups;
    };
    // Groups follow the order of the input, not of the track: the icon at 0.5 comes first. In the
    // second case 0.026 of 1000 px is 26 px, enough to stay apart.
    const Case cases[] = {
        // 1,000 px: 0.1 and 0.12 lie 20 px apart, less than an icon's 25.
        {"near ones merge, far ones stay", {0.5, 0.1, 0.12, 0.9}, 1000, {{0}, {1, 2}, {3}}},
        {"just over an icon's width apart", {0.2, 0.226}, 1000, {{0}, {1}}},
        // A group is measured from its first icon: a chain of close icons does not grow forever.
        {"a chain splits after an icon's width", {0.1, 0.11, 0.12, 0.13}, 1000, {{0, 1, 2}, {3}}},
        {"hidden icons join nothing", {0.1, std::nullopt, 0.11}, 1000, {{0, 2}}},
        {"before a layout every icon is its own", {0.1, 0.1001}, 0, {{0}, {1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(members(groupSeekBarIcons(c.fractions, c.width)), c.groups);
    }

    // A match of 1,200 scenes on a 1,200 px track: a few dozen glyphs, each scene in one.
    Fractions derby;
    // Each scene sits in the middle of its own pixel, so neighbours are 1 px apart.
    for (int i = 0; i < 1200; ++i)
        derby.push_back((i + 0.5) / 1200.0);
    const auto groups = groupSeekBarIcons(derby, 1200);
    EXPECT_LE(groups.size(), 1200u / 25 + 1);
    std::size_t counted = 0;
    for (const auto &group : groups) {
        counted += group.members.size();
        // Front and back are the ends of the span only because the fractions were filled in
        // ascending order.
        const auto first = *derby[group.members.front()];
        const auto last = *derby[group.members.back()];
        EXPECT_LT((last - first) * 1200, seekBarIconWidth);
        EXPECT_DOUBLE_EQ(group.fraction, (first + last) / 2) << "drawn at its span's middle";
    }
    EXPECT_EQ(counted, derby.size());

    // The pointer over a group picks the icon nearest to it.
    const Fractions near{0.1, 0.11, 0.12};
    // The three icons span 20 px and form one group, so the first group holds them all.
    const auto group = groupSeekBarIcons(near, 1000).front();
    EXPECT_EQ(nearestMember(group, near, 0.0), 0u);
    EXPECT_EQ(nearestMember(group, near, 0.112), 1u);
    EXPECT_EQ(nearestMember(group, near, 0.5), 2u);
}
