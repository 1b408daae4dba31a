/*
 * Drives a LiveTaggingRun on virtual timers and checks its life from idle through open and stopped
 * to idle again. Start opens the run and ticks report changes. Stop returns the start and length
 * once, then the run keeps that length on show for a hold time before it clears itself. Cancel and
 * dispose end it at once, and after that no timer may be left to report a change.
 */
#include "app/features/session/view/live_tagging_run.h"

#include "core/async/timer_source.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using namespace zavro;

namespace {

/// A run over virtual timers whose wall clock moves with them.
struct RunFixture
{
    ManualTimerSource timers;
    system_clock::time_point start = system_clock::time_point{seconds{1'700'000'000}};
    int changes = 0;
    // Declared last because its callbacks read the timers, the start and the counter, which must
    // exist before the run and outlive it.
    LiveTaggingRun run{timers, [this] { return start + timers.elapsed(); }, [this] { ++changes; }};
};

} // namespace

TEST(LiveTaggingRun, TicksWhileOpenThenStopsFrozenAndGoesIdleAfterItsHold)
{
    RunFixture f;
    f.timers.advance(milliseconds{250});
    f.run.start();
    EXPECT_TRUE(f.run.running());
    EXPECT_TRUE(f.run.open());
    EXPECT_EQ(f.run.elapsed(), milliseconds{0});
    EXPECT_EQ(f.changes, 1);

    f.timers.advance(LiveTaggingRun::tickInterval * 3);
    EXPECT_EQ(f.run.elapsed(), LiveTaggingRun::tickInterval * 3);
    EXPECT_EQ(f.changes, 4);

    // Half a tick more, so the length is taken from the clock and not from counted ticks: three
    // ticks of 100 ms plus 50 ms make 350 ms.
    f.timers.advance(milliseconds{50});
    const auto stopped = f.run.stop();
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->start, f.start + milliseconds{250});
    EXPECT_EQ(stopped->duration, milliseconds{350});
    // The label holds the stopped length and no second stop makes a second scene.
    EXPECT_TRUE(f.run.running());
    EXPECT_FALSE(f.run.open());
    EXPECT_FALSE(f.run.stop().has_value());
    // A start during the hold is ignored, or the length below would begin again at zero.
    f.run.start();
    f.timers.advance(LiveTaggingRun::stoppedRunHold - milliseconds{1});
    EXPECT_EQ(f.run.elapsed(), milliseconds{350});
    EXPECT_TRUE(f.run.running());

    const auto before = f.changes;
    f.timers.advance(milliseconds{1});
    EXPECT_FALSE(f.run.running());
    EXPECT_EQ(f.run.elapsed(), milliseconds{0});
    EXPECT_EQ(f.changes, before + 1);
    EXPECT_EQ(f.timers.activeTimers(), 0u);
}

TEST(LiveTaggingRun, CancelAndDisposeLeaveNoRunAndNoTimer)
{
    struct Case
    {
        const char *name;
        bool stopFirst;
        bool dispose;
    };
    const Case cases[] = {
        {"cancel of an open run", false, false},
        {"cancel of a run that holds its label", true, false},
        {"dispose of an open run", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture f;
        f.run.start();
        f.timers.advance(LiveTaggingRun::tickInterval);
        if (c.stopFirst) {
            ASSERT_TRUE(f.run.stop().has_value());
        }
        if (c.dispose)
            f.run.dispose();
        else
            f.run.cancel();
        EXPECT_EQ(f.timers.activeTimers(), 0u);
        const auto changes = f.changes;
        // Far longer than a tick, so a timer that survived would raise the counter.
        f.timers.advance(seconds{5});
        EXPECT_EQ(f.changes, changes);
        EXPECT_FALSE(f.run.stop().has_value());
        if (!c.dispose) {
            EXPECT_FALSE(f.run.running());
            EXPECT_EQ(f.run.elapsed(), milliseconds{0});
        } else {
            // A disposed run starts nothing again.
            f.run.start();
            EXPECT_FALSE(f.run.open());
        }
    }
}
