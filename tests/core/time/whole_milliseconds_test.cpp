/*
 * Checks two ways to reach whole milliseconds: wholeMs cuts a chrono duration, and
 * secondsAsWholeMs rounds a floating-point count of seconds and holds it between zero and a limit
 * given by the caller.
 */
#include "core/time/whole_milliseconds.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zavro;
using namespace std::chrono;

TEST(WholeMilliseconds, CutsTheSubMillisecondPartTowardsZero)
{
    EXPECT_EQ(wholeMs(microseconds{1999}), milliseconds{1});
    // Cutting goes towards zero, so -1999 µs gives -1 ms where rounding down would give -2.
    EXPECT_EQ(wholeMs(microseconds{-1999}), milliseconds{-1});
    EXPECT_EQ(wholeMs(nanoseconds{2'999'999}), milliseconds{2});
    EXPECT_EQ(wholeMs(seconds{3}), milliseconds{3000});
}

TEST(WholeMilliseconds, RoundsSecondsAndHoldsBadValuesAtZeroOrTheLimit)
{
    constexpr double listLimit = 1e9;
    constexpr double yearLimit = 24.0 * 3600.0 * 365.0;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        double seconds;
        double maxSeconds;
        std::int64_t expectedMs;
    };
    // The fractions are exact in binary, so no representation error blurs the rounding: 0.0625 s
    // is 62.5 ms and becomes 63, 0.03125 s is 31.25 ms and becomes 31. Infinity counts as a bad
    // value and gives zero, while a finite 1e300 is held at the limit. The same input of two years
    // gives one year or two, depending on the limit passed in.
    const Case cases[] = {
        {"zero", 0.0, yearLimit, 0},
        {"negative", -1.5, yearLimit, 0},
        {"NaN", nan, yearLimit, 0},
        {"infinity", inf, yearLimit, 0},
        {"minus infinity", -inf, yearLimit, 0},
        {"rounds half a millisecond up", 0.0625, yearLimit, 63},
        {"rounds below half down", 0.03125, yearLimit, 31},
        {"just below the year limit", yearLimit - 1.0, yearLimit, 31'535'999'000},
        {"at the year limit", yearLimit, yearLimit, 31'536'000'000},
        {"past the year limit", yearLimit * 2.0, yearLimit, 31'536'000'000},
        {"past the year limit within the list limit", yearLimit * 2.0, listLimit, 63'072'000'000},
        {"at the list limit", listLimit, listLimit, 1'000'000'000'000},
        {"far past the list limit", 1e300, listLimit, 1'000'000'000'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(secondsAsWholeMs(c.seconds, c.maxSeconds), milliseconds{c.expectedMs});
    }
}
