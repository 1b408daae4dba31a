/*
 * Checks that sortedDuration puts its two arguments in ascending order whichever way round they
 * come, and that maxDuration raises a negative duration to zero.
 */
#include "core/stream/duration_order.h"

#include <gtest/gtest.h>

using namespace zavro;
using std::chrono::milliseconds;

TEST(DurationOrder, SortsTwoEndsAndClampsNegativesToZero)
{
    struct Case
    {
        milliseconds a, b, shorter, longer;
    };
    // The pair of -2 ms and 0 ms comes back unchanged, so sorting by itself does not clamp;
    // turning -1 ms into 0 is maxDuration's work alone.
    const Case cases[] = {
        {milliseconds{1}, milliseconds{5}, milliseconds{1}, milliseconds{5}},
        {milliseconds{5}, milliseconds{1}, milliseconds{1}, milliseconds{5}},
        {milliseconds{3}, milliseconds{3}, milliseconds{3}, milliseconds{3}},
        {milliseconds{-2}, milliseconds{0}, milliseconds{-2}, milliseconds{0}},
    };
    for (const auto &c : cases) {
        const auto [shorter, longer] = sortedDuration(c.a, c.b);
        EXPECT_EQ(shorter, c.shorter);
        EXPECT_EQ(longer, c.longer);
    }
    EXPECT_EQ(maxDuration(milliseconds{-1}), milliseconds{0});
    EXPECT_EQ(maxDuration(milliseconds{0}), milliseconds{0});
    EXPECT_EQ(maxDuration(milliseconds{250}), milliseconds{250});
}
