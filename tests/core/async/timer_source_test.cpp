/*
 * Tests one-shot timers from two sources. The manual source moves its clock only in advance(),
 * which makes firing times exact, while the Qt source runs on the real event loop. Both have to
 * cope with callbacks that destroy their own timer, since owners may drop a timer as soon as it
 * fires.
 */
#include "core/async/timer_source.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <limits>

#include <memory>
#include <string>
#include <vector>

using namespace zavro;
using std::chrono::milliseconds;

TEST(ManualTimerSource, FiresDueTimersInOrderAtTheirOwnTime)
{
    ManualTimerSource source;
    std::vector<std::string> fired;
    auto late = source.createTimer(
        [&] { fired.push_back("late@" + std::to_string(source.elapsed().count())); });
    auto early = source.createTimer(
        [&] { fired.push_back("early@" + std::to_string(source.elapsed().count())); });
    auto tie = source.createTimer(
        [&] { fired.push_back("tie@" + std::to_string(source.elapsed().count())); });
    late->start(milliseconds{50});
    early->start(milliseconds{10});
    tie->start(milliseconds{50});

    // Inside a callback the clock shows the timer's own due time, so the entry reads "early@10"
    // although the advance goes on to 49.
    source.advance(milliseconds{49});
    EXPECT_EQ(fired, (std::vector<std::string>{"early@10"}));
    source.advance(milliseconds{1});
    // Two timers due at the same moment fire one after the other, here in the order they were
    // started.
    EXPECT_EQ(fired, (std::vector<std::string>{"early@10", "late@50", "tie@50"}));
    EXPECT_EQ(source.elapsed(), milliseconds{50});
    EXPECT_FALSE(late->isActive());
}

TEST(ManualTimerSource, RestartForgetsTheEarlierCountdownAndStopCancels)
{
    ManualTimerSource source;
    int fired = 0;
    auto timer = source.createTimer([&] { ++fired; });
    timer->start(milliseconds{10});
    source.advance(milliseconds{5});
    timer->start(milliseconds{10});
    // Now 14 ms after the first start, past its 10 ms, but only 9 ms after the second.
    source.advance(milliseconds{9});
    EXPECT_EQ(fired, 0);
    source.advance(milliseconds{1});
    EXPECT_EQ(fired, 1);

    timer->start(milliseconds{10});
    timer->stop();
    source.advance(milliseconds{100});
    EXPECT_EQ(fired, 1);
}

TEST(ManualTimerSource, ACallbackMayRestartOrDestroyTimers)
{
    ManualTimerSource source;
    int ticks = 0;
    std::unique_ptr<OneShotTimer> repeating;
    repeating = source.createTimer([&] {
        // A single advance of 100 ms also runs timers restarted on the way, at 10, 20 and 30 ms.
        // The third tick destroys the timer whose callback is running.
        if (++ticks < 3)
            repeating->start(milliseconds{10});
        else
            repeating.reset();
    });
    repeating->start(milliseconds{10});
    source.advance(milliseconds{100});
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(repeating, nullptr);
    EXPECT_EQ(source.activeTimers(), 0u);
}

TEST(ManualTimerSource, ATimerOutlivingItsSourceIsInert)
{
    // Declared outside the block so that it outlives the source.
    std::unique_ptr<OneShotTimer> timer;
    {
        ManualTimerSource source;
        timer = source.createTimer([] {});
    }
    timer->start(milliseconds{1});
    EXPECT_FALSE(timer->isActive());
}

TEST(QtTimerSource, FiresOnTheEventLoopAndMayBeDestroyedByItsCallback)
{
    auto source = qtTimerSource();
    bool fired = false;
    std::unique_ptr<OneShotTimer> timer;
    timer = source->createTimer([&] {
        fired = true;
        // Comes last because it may destroy this closure, and with it the captures.
        timer.reset();
    });
    timer->start(milliseconds{0});
    EXPECT_TRUE(zavro::test::runUntil([&] { return fired; }));
    EXPECT_EQ(timer, nullptr);
}

TEST(QtTimerSource, AWaitBeyondWhatAQTimerHoldsStaysArmedUntilStopped)
{
    // A token refresh due in 30 days: Qt keeps milliseconds in an int, which would wrap.
    auto source = qtTimerSource();
    bool fired = false;
    auto timer = source->createTimer([&] { fired = true; });
    // An int holds at most 2147483647 ms, just under 25 days. Thirty days are 2592000000 ms and
    // would wrap to a negative wait; the second value is the first one that no longer fits.
    for (const auto wait : {std::chrono::duration_cast<milliseconds>(std::chrono::days{30}),
                            milliseconds{std::numeric_limits<int>::max()} + milliseconds{1},
                            std::chrono::duration_cast<milliseconds>(std::chrono::days{400})}) {
        SCOPED_TRACE(wait.count());
        timer->start(wait);
        EXPECT_TRUE(timer->isActive());
        QElapsedTimer spin;
        spin.start();
        // Gives a wait that was wrongly cut short 20 ms in which to fire.
        while (spin.elapsed() < 20)
            QCoreApplication::processEvents();
        EXPECT_FALSE(fired);
        EXPECT_TRUE(timer->isActive());
    }
    timer->stop();
    EXPECT_FALSE(timer->isActive());
    // A short wait after a long one fires on time.
    timer->start(milliseconds{1});
    EXPECT_TRUE(zavro::test::runUntil([&] { return fired; }));
}
