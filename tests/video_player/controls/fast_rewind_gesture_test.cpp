/*
 * Feeds taps on a virtual clock to a gesture and writes each callback into one string, so that
 * kind, count and order are checked together. A lone tap becomes a single tap after 250 ms; a
 * second one before that starts a sequence, which ends 750 ms after its last tap.
 */
#include "tests/video_player/player_test_support.h"
#include "video_player/controls/fast_rewind_gesture.h"

#include <gtest/gtest.h>

#include <string>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The clock is declared first because the gesture is built from it. The callbacks capture this, so
// an object must stay where it was made.
struct Recorded
{
    VirtualClock time;
    std::string events;
    FastRewindGesture gesture{time.clock(),
                              FastRewindGesture::Callbacks{
                                  [this] { events += "single "; },
                                  [this] { events += "start "; },
                                  [this](int n) { events += std::to_string(n) + " "; },
                                  [this] { events += "end "; },
                              }};
};

} // namespace

TEST(FastRewindGesture, CountsStepsFromTheSecondQuickTapAndGivesUpALoneTap)
{
    struct Case
    {
        const char *name;
        std::vector<std::chrono::milliseconds> gapsBeforeTaps; // the first tap is at 0
        std::chrono::milliseconds after;
        const char *events;
    };
    // In the last row the taps fall at 0, 100 and 900 ms. The sequence has ended at 850 ms, so the
    // third tap stands alone and turns single within the 300 ms that follow.
    const Case cases[] = {
        {"a lone tap acts as a tap on the overlay", {}, 300ms, "single "},
        {"a lone tap waits out the window", {}, 249ms, ""},
        {"a second tap within 250 ms starts a sequence", {249ms}, 0ms, "start 1 "},
        {"a second tap later is a new lone tap", {251ms}, 0ms, "single "},
        {"further taps within 750 ms step on", {100ms, 700ms, 749ms}, 0ms, "start 1 2 3 "},
        {"the sequence ends 750 ms after its last tap", {100ms, 500ms}, 750ms, "start 1 2 end "},
        {"a tap after the end begins afresh", {100ms, 800ms}, 300ms, "start 1 end single "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r;
        r.gesture.tap();
        for (const auto gap : c.gapsBeforeTaps) {
            r.time.advance(gap);
            r.gesture.tap();
        }
        r.time.advance(c.after);
        EXPECT_EQ(r.events, c.events);
    }
}

TEST(FastRewindGesture, ResetDropsAPendingTapAndARunningSequenceSilently)
{
    Recorded r;
    r.gesture.tap();
    r.gesture.reset();
    r.time.advance(1s);
    r.gesture.tap();
    r.time.advance(100ms);
    r.gesture.tap();
    // This reset meets a running sequence: no end is recorded and the count returns to 0.
    r.gesture.reset();
    r.time.advance(1s);
    EXPECT_EQ(r.events, "start 1 ");
    EXPECT_EQ(r.gesture.count(), 0);
}
