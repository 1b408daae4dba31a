#include "core/format/time_text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zavro;
using namespace std::chrono_literals;

TEST(TimeText, WritesWholeMinutesAndSecondsWithASignForNegativeDurations)
{
    struct Case
    {
        std::chrono::milliseconds duration;
        const char *text;
    };
    const Case cases[] = {
        {0ms, "00:00"},
        {7s, "00:07"},
        {999ms, "00:00"}, // parts of a second are dropped, not rounded
        {59'999ms, "00:59"},
        {60s, "01:00"},
        {75min + 3s, "75:03"}, // minutes do not wrap at an hour
        {100min, "100:00"},
        {-5s, "-00:05"},
        {-500ms, "-00:00"},
        {-(61s + 200ms), "-01:01"},
        {std::chrono::milliseconds{std::numeric_limits<std::int64_t>::min()},
         "-153722867280912:55"}, // the most negative duration still has an absolute value
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toMMSS(c.duration), c.text);
    }
}
