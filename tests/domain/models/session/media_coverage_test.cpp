/*
 * Checks that media coverage is the length of time covered by at least one recorded span, not the
 * sum of the span lengths. Every case uses the same "now", which closes spans that have no end
 * yet.
 */
#include "domain/models/session/media_coverage.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

// Ten o'clock UTC, 20000 days after the clock's epoch; spans are given in minutes from here.
const system_clock::time_point ten = system_clock::time_point{} + hours{24 * 20000 + 10};

// No end means the span is still open.
MediaInterval span(minutes from, std::optional<minutes> to)
{
    return {ten + from, to ? std::optional(ten + *to) : std::nullopt};
}

} // namespace

TEST(MediaCoverage, SumsTheUnionOfTheRecordedSpans)
{
    const auto now = ten + minutes{90};
    struct Case
    {
        const char *name;
        std::vector<MediaInterval> spans;
        milliseconds covered;
    };
    // Spans 0-30 and 20-45 give 45 minutes, not 30 + 25 = 55. An open span from 60 runs to now at
    // 90 and adds 30, while one from 100 would end before it starts and adds nothing.
    const Case cases[] = {
        {"nothing", {}, minutes{0}},
        {"touching spans merge",
         {span(minutes{0}, minutes{30}), span(minutes{30}, minutes{60})},
         minutes{60}},
        {"identical spans count once",
         {span(minutes{0}, minutes{30}), span(minutes{0}, minutes{30})},
         minutes{30}},
        {"an empty span counts for nothing", {span(minutes{5}, minutes{5})}, minutes{0}},
        {"a reversed span counts for nothing", {span(minutes{20}, minutes{5})}, minutes{0}},
        {"separate spans add, out of order",
         {span(minutes{40}, minutes{50}), span(minutes{0}, minutes{10})},
         minutes{20}},
        {"a span inside another adds nothing",
         {span(minutes{0}, minutes{60}), span(minutes{10}, minutes{20})},
         minutes{60}},
        {"overlap extends",
         {span(minutes{0}, minutes{30}), span(minutes{20}, minutes{45})},
         minutes{45}},
        {"an open span runs to now", {span(minutes{60}, std::nullopt)}, minutes{30}},
        {"an open span that starts after now counts for nothing",
         {span(minutes{100}, std::nullopt), span(minutes{0}, minutes{10})},
         minutes{10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaCoverage::unionOf(c.spans, now), c.covered);
    }
}
