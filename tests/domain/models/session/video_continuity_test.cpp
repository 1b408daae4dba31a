/*
 * Checks how gaps in a camera's recording are derived from a list of videos, and how a time that
 * falls into a gap is moved. fromVideos links a video to its predecessor through continuationOf
 * and produces intervals. gapAt and clampTimestamp work on such intervals, which the second test
 * supplies directly. Both tests are tables measured from one fixed instant, so the clock has no
 * influence.
 */
#include "domain/models/session/video_continuity.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

const system_clock::time_point t0 = system_clock::time_point{} + seconds{1'700'000'000};

// Optional arguments default to absent, so a row names just what matters to it. An empty {} in the
// duration place means an unknown duration and is needed to reach the later arguments.
VideoV2 continuityVideo(std::string id, std::string camera, seconds startOffset,
                        std::optional<milliseconds> duration = std::nullopt,
                        std::optional<std::string> continuationOf = std::nullopt,
                        std::optional<milliseconds> gap = std::nullopt)
{
    VideoV2 v;
    v.id = std::move(id);
    v.cameraId = std::move(camera);
    v.startedAt = t0 + startOffset;
    v.duration = duration;
    v.continuationOf = std::move(continuationOf);
    v.gap = gap;
    return v;
}

} // namespace

TEST(VideoContinuity, FindsTheGapsBetweenContinuationsOfOneCamera)
{
    struct Case
    {
        const char *name;
        std::vector<VideoV2> videos;
        // Compared as a whole vector, so the number of gaps and their order count as well.
        std::vector<VideoGapInterval> gaps;
    };
    // A computed gap runs from the predecessor's start plus duration to the start of the
    // continuation: 0 + 60 to 64. Starts at 59 or 60 give no interval, not a negative or empty
    // one. An own gap is counted back from the start of the continuation, so 64 - 10 gives 54
    // although the predecessor ran until 60. With the predecessor missing, 64 - 3 gives 61, and
    // "c" without an own gap adds nothing.
    const Case cases[] = {
        {"continuation 4 s after the end of its predecessor",
         {continuityVideo("a", "cam1", seconds{0}, seconds{60}),
          continuityVideo("b", "cam1", seconds{64}, {}, "a")},
         {{t0 + seconds{60}, t0 + seconds{64}}}},
        {"continuation that starts before its predecessor ends",
         {continuityVideo("a", "cam1", seconds{0}, seconds{60}),
          continuityVideo("b", "cam1", seconds{59}, {}, "a")},
         {}},
        {"continuation that starts exactly at the end",
         {continuityVideo("a", "cam1", seconds{0}, seconds{60}),
          continuityVideo("b", "cam1", seconds{60}, {}, "a")},
         {}},
        {"own gap wins over the computed one",
         {continuityVideo("a", "cam1", seconds{0}, seconds{60}),
          continuityVideo("b", "cam1", seconds{64}, {}, "a", seconds{10})},
         {{t0 + seconds{54}, t0 + seconds{64}}}},
        {"a zero own gap falls back to the computed one",
         {continuityVideo("a", "cam1", seconds{0}, seconds{60}),
          continuityVideo("b", "cam1", seconds{64}, {}, "a", seconds{0})},
         {{t0 + seconds{60}, t0 + seconds{64}}}},
        {"predecessor of another camera gives nothing, even with an own gap",
         {continuityVideo("a", "cam2", seconds{0}, seconds{60}),
          continuityVideo("b", "cam1", seconds{64}, {}, "a", seconds{3})},
         {}},
        {"predecessor missing: only the own gap",
         {continuityVideo("b", "cam1", seconds{64}, {}, "gone", seconds{3}),
          continuityVideo("c", "cam1", seconds{90}, {}, "gone")},
         {{t0 + seconds{61}, t0 + seconds{64}}}},
        {"predecessor without a duration gives nothing",
         {continuityVideo("a", "cam1", seconds{0}),
          continuityVideo("b", "cam1", seconds{64}, {}, "a")},
         {}},
        {"empty continuation id is no continuation",
         {continuityVideo("a", "cam1", seconds{0}, seconds{60}),
          continuityVideo("b", "cam1", seconds{64}, {}, "")},
         {}},
        {"gaps of several cameras sorted by start",
         {continuityVideo("x", "cam2", seconds{0}, seconds{100}),
          continuityVideo("y", "cam2", seconds{130}, {}, "x"),
          continuityVideo("a", "cam1", seconds{0}, seconds{60}),
          continuityVideo("b", "cam1", seconds{64}, {}, "a")},
         {{t0 + seconds{60}, t0 + seconds{64}}, {t0 + seconds{100}, t0 + seconds{130}}}},
        {"a later entry with the same id replaces the earlier one",
         {continuityVideo("a", "cam1", seconds{0}, seconds{60}),
          continuityVideo("a", "cam1", seconds{0}, seconds{50}),
          continuityVideo("b", "cam1", seconds{64}, {}, "a")},
         {{t0 + seconds{50}, t0 + seconds{64}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoContinuity::fromVideos(c.videos).gaps, c.gaps);
    }
}

TEST(VideoContinuity, ClampsTimesInsideAGapToItsEndAndLeavesTheEndItself)
{
    // The interval is half-open: 60 s belongs to it and 64 s does not.
    const VideoContinuity continuity{{{t0 + seconds{60}, t0 + seconds{64}}}};
    struct Case
    {
        milliseconds at;
        milliseconds clamped;
        bool inGap;
    };
    // Offsets from t0. The third row is the last millisecond inside the gap and moves by 1 ms.
    const Case cases[] = {
        {seconds{59}, seconds{59}, false},
        {seconds{60}, seconds{64}, true}, // the start belongs to the gap
        {milliseconds{63'999}, seconds{64}, true},
        {seconds{64}, seconds{64}, false}, // the end does not
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.at.count());
        // Times in the gap move forward to its end, not back to its start; times outside come back
        // unchanged.
        EXPECT_EQ(continuity.clampTimestamp(t0 + c.at), t0 + c.clamped);
        // Both functions have to agree on the borders. Because the end lies outside the gap, a
        // clamped time is not in that gap any more.
        EXPECT_EQ(continuity.gapAt(t0 + c.at).has_value(), c.inGap);
    }
}
