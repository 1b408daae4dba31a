#include "domain/features/downloads/jittered_backoff.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace zavro;
using namespace std::chrono;

TEST(JitteredBackoff, StaysBetweenHalfAndAllOfTheCappedDoubling)
{
    struct Case
    {
        int attempt;
        microseconds low;
        microseconds high;
    };
    const Case cases[] = {
        {1, milliseconds{50}, milliseconds{100}},
        {2, milliseconds{100}, milliseconds{200}},
        {3, milliseconds{200}, milliseconds{400}},
        {9, milliseconds{12'800}, milliseconds{25'600}},
        {10, seconds{15}, seconds{30}},
        {0, milliseconds{50}, milliseconds{100}}, // below 1 counts as the first attempt
        {-3, milliseconds{50}, milliseconds{100}},
        {500, seconds{15}, seconds{30}}, // the exponent stops at 20, the cap holds
    };
    QRandomGenerator random(7);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attempt);
        microseconds lowest = microseconds::max();
        microseconds highest = microseconds::min();
        for (int draw = 0; draw < 2000; ++draw) {
            const auto wait = jitteredBackoff(milliseconds{100}, seconds{30}, random, c.attempt);
            lowest = std::min(lowest, wait);
            highest = std::max(highest, wait);
        }
        EXPECT_GE(lowest, c.low);
        EXPECT_LE(highest, c.high);
        // The jitter really spreads over the range rather than sitting on one end.
        EXPECT_LT(lowest, c.low + (c.high - c.low) / 10);
        EXPECT_GT(highest, c.high - (c.high - c.low) / 10);
    }
}

TEST(JitteredBackoff, TruncatesAnOddHalfToWholeMicroseconds)
{
    QRandomGenerator random(1);
    for (int draw = 0; draw < 200; ++draw) {
        const auto wait = jitteredBackoff(microseconds{3}, seconds{1}, random, 1);
        EXPECT_GE(wait, microseconds{1});
        EXPECT_LE(wait, microseconds{2});
    }
}
