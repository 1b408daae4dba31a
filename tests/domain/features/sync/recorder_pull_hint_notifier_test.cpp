/*
 * Checks that bursts of pulses are thinned out to at most one hint at the start and one at the end
 * of a 300 ms window. Time is virtual: the tests move a manual timer forward, send pulses at
 * chosen moments and compare the times at which listeners got hints.
 */
#include "domain/features/sync/recorder_pull_hint_notifier.h"

#include "core/async/timer_source.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

class RecorderPullHintNotifierTest : public testing::Test
{
protected:
    /// Hint times in virtual milliseconds.
    void listen(std::vector<std::int64_t> &into)
    {
        // The vector is captured by reference, so it must stay alive while pulses are sent and
        // time advances.
        m_subscriptions.push_back(
            m_notifier.hints().listen([this, &into](const RecorderPullHint &) {
                into.push_back(m_timers->elapsed().count());
            }));
    }
    void pulseAt(std::int64_t millis)
    {
        // Turns an absolute time into a step from the current one, so calls within a test need
        // rising times.
        m_timers->advance(std::chrono::milliseconds{millis} - m_timers->elapsed());
        m_notifier.pulse();
    }

    // Declared before the notifier, which is initialised from it; members are built in declaration
    // order.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    RecorderPullHintNotifier m_notifier{m_timers};
    std::vector<Subscription> m_subscriptions;
};

} // namespace

TEST_F(RecorderPullHintNotifierTest, OnePulseGivesOneHintAtOnce)
{
    std::vector<std::int64_t> hints;
    listen(hints);
    pulseAt(10);
    // Running on past the window shows that a lone pulse brings no second hint.
    m_timers->advance(1s);
    EXPECT_EQ(hints, (std::vector<std::int64_t>{10}));
}

TEST_F(RecorderPullHintNotifierTest, FivePulsesInOneWindowGiveAHintAtItsStartAndOneAtItsEnd)
{
    std::vector<std::int64_t> first;
    std::vector<std::int64_t> second;
    listen(first);
    listen(second);
    // The pulse at 0 passes at once; the other four merge into one hint at 300.
    for (std::int64_t at : {0, 50, 100, 200, 299})
        pulseAt(at);
    m_timers->advance(1s);
    EXPECT_EQ(first, (std::vector<std::int64_t>{0, 300}));
    EXPECT_EQ(second, first);

    // The trailing hint opened a window of its own; once it closed quietly a pulse passes at once.
    pulseAt(1500);
    // Falls into the window opened at 1500, so its hint waits until 1800.
    pulseAt(1550);
    m_timers->advance(1s);
    EXPECT_EQ(first, (std::vector<std::int64_t>{0, 300, 1500, 1800}));
}

TEST_F(RecorderPullHintNotifierTest, ALateListenerGetsOnlyLaterHints)
{
    std::vector<std::int64_t> early;
    listen(early);
    pulseAt(0);
    // Starts listening inside the window opened at 0; the earlier hint is not replayed.
    std::vector<std::int64_t> late;
    listen(late);
    m_timers->advance(1s);
    pulseAt(2000);
    EXPECT_EQ(early, (std::vector<std::int64_t>{0, 2000}));
    EXPECT_EQ(late, (std::vector<std::int64_t>{2000}));
}
