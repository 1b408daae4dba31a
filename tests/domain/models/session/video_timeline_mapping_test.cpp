/*
 * Checks the linear mapping between a position in a video and session time, and the padding of
 * clip windows. A position is the time since the start divided by the scale, and a session time is
 * the start plus the position times the scale. The optional duration sets the upper limit for
 * covering and clamping.
 */
#include "domain/models/session/video_timeline_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zavro;
using namespace std::chrono;

namespace {

const system_clock::time_point start = system_clock::time_point{} + seconds{1'700'000'000};

} // namespace

TEST(VideoTimelineMapping, MapsPositionsAndTimesThroughTheScaleWithRounding)
{
    struct Case
    {
        double scale;
        milliseconds afterStart;
        milliseconds position;
    };
    // Results are whole milliseconds. In the first row 20 s of session time at scale 2 are 10 s of
    // video.
    const Case cases[] = {
        {2.0, seconds{20}, seconds{10}},
        {3.0, milliseconds{1}, milliseconds{0}},   // 0.333 rounds down
        {3.0, milliseconds{2}, milliseconds{1}},   // 0.667 rounds up
        {2.0, milliseconds{1}, milliseconds{1}},   // 0.5 rounds away from zero
        {2.0, milliseconds{-1}, milliseconds{-1}}, // -0.5 too
        {1.0, seconds{-5}, seconds{-5}},           // before the start is negative, not clamped
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.afterStart.count());
        const VideoTimelineMapping mapping{start, c.scale, std::nullopt};
        EXPECT_EQ(mapping.positionForSessionTime(start + c.afterStart), c.position);
    }
    const VideoTimelineMapping doubled{start, 2.0, std::nullopt};
    EXPECT_EQ(doubled.sessionTimeForPosition(seconds{10}), start + seconds{20});
    // The way back rounds by the same rule: 250 µs times 2 is half a millisecond and becomes 1 ms.
    EXPECT_EQ(doubled.sessionTimeForPosition(microseconds{250}), start + milliseconds{1}); // 0.5 ms
}

TEST(VideoTimelineMapping, CoversAndClampsWithAndWithoutADuration)
{
    const VideoTimelineMapping bounded{start, 1.0, seconds{60}};
    EXPECT_TRUE(bounded.coversSessionTime(start));
    EXPECT_TRUE(bounded.coversSessionTime(start + seconds{60})); // the end itself is covered
    EXPECT_FALSE(bounded.coversSessionTime(start + seconds{60} + milliseconds{1}));
    EXPECT_FALSE(bounded.coversSessionTime(start - milliseconds{1}));
    EXPECT_EQ(bounded.clampPosition(seconds{-3}), microseconds{0});
    EXPECT_EQ(bounded.clampPosition(seconds{61}), seconds{60});
    EXPECT_EQ(bounded.clampPosition(seconds{30}), seconds{30});

    // Without a duration just the lower limit remains: a time one year on is covered, and a
    // negative position still becomes 0.
    const VideoTimelineMapping open{start, 1.0, std::nullopt};
    EXPECT_TRUE(open.coversSessionTime(start + hours{24 * 365}));
    EXPECT_EQ(open.clampPosition(hours{5}), hours{5});
    EXPECT_EQ(open.clampPosition(seconds{-1}), microseconds{0});
}

TEST(VideoTimelineMapping, AnUnusableScaleCountsAsOneInsteadOfBeingDividedBy)
{
    // Division by 0 or NaN gives no usable position, infinity would collapse finite times to 0,
    // and a negative scale would run time backwards. Counting as 1, they map 7 s to 7 s both ways.
    for (const double scale : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        SCOPED_TRACE(scale);
        const VideoTimelineMapping mapping{start, scale, std::nullopt};
        EXPECT_FALSE(mapping.hasUsableScale());
        EXPECT_EQ(mapping.positionForSessionTime(start + seconds{7}), seconds{7});
        EXPECT_EQ(mapping.sessionTimeForPosition(seconds{7}), start + seconds{7});
    }
}

TEST(VideoTimelineMapping, ATinyScaleSaturatesInsteadOfOverflowing)
{
    // One hour divided by 1e-300 is far beyond a 64-bit integer, and converting such a double is
    // undefined in C++. The limits of a century check size and sign without fixing the exact end
    // value.
    const VideoTimelineMapping mapping{start, 1e-300, std::nullopt};
    const auto position = mapping.positionForSessionTime(start + hours{1});
    EXPECT_GT(position, hours{24 * 365 * 100});
    EXPECT_LT(mapping.positionForSessionTime(start - hours{1}), -hours{24 * 365 * 100});
}

TEST(ClipWindow, PadsTenSecondsEachSideButNotBeforeTheStart)
{
    // The second member is a length, not an end. 5 - 10 is cut to 0 and the end is 5 + 20 + 10, so
    // the length is 35 and not 40.
    EXPECT_EQ(ClipWindow::padded(seconds{5}, seconds{20}),
              (ClipWindow{microseconds{0}, seconds{35}}));
    EXPECT_EQ(ClipWindow::padded(seconds{60}, seconds{20}), (ClipWindow{seconds{50}, seconds{40}}));
}
