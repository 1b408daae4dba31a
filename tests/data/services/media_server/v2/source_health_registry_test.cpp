/*
 * Drives the registry's back-off with a virtual clock, so blocks of up to 30 seconds are measured
 * without waiting. The helper records a failure, then steps the clock until an attempt is allowed
 * again.
 */
#include "data/services/media_server/v2/source_health_registry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zavro;
using namespace std::chrono;

namespace {

/// A registry on a clock the test moves.
struct VirtualHealth
{
    steady_clock::time_point now{};
    // The lambda reads now through this, so the object must not be copied or moved.
    SourceHealthRegistry registry{[this] { return now; }};

    bool attempt(SourceKind kind = SourceKind::Recorder, std::int64_t epoch = 0) const
    {
        return registry.shouldAttempt(epoch, "user_1", kind, "t1");
    }
    void fail(SourceKind kind = SourceKind::Recorder, std::int64_t epoch = 0)
    {
        registry.recordFailure(epoch, "user_1", kind, "t1");
    }
    /// How long the source stays blocked after a failure now, to the millisecond.
    milliseconds blockAfterFailure()
    {
        fail();
        const auto start = now;
        // Stops at the first allowed millisecond, after 1000 steps for a 1 s block; the bound ends
        // the loop if the source never opens.
        for (int step = 0; step <= 60'000 && !attempt(); ++step)
            now += milliseconds{1};
        return duration_cast<milliseconds>(now - start);
    }
};

} // namespace

TEST(SourceHealthRegistry, BacksOffOneTwoFourEightSixteenThenThirtySeconds)
{
    VirtualHealth health;
    EXPECT_TRUE(health.attempt());
    std::vector<milliseconds> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(health.blockAfterFailure());
    // Doubling would give 32 s for the sixth failure, but the block is capped at 30 s.
    const std::vector<milliseconds> expected = {1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s};
    EXPECT_EQ(blocks, expected);
}

TEST(SourceHealthRegistry, ASuccessStartsTheSequenceAgainAndKeysStayApart)
{
    VirtualHealth health;
    for (int i = 0; i < 3; ++i)
        (void)health.blockAfterFailure();
    // Without this success the fourth failure would block for 8 s.
    health.registry.recordSuccess(0, "user_1", SourceKind::Recorder, "t1");
    EXPECT_EQ(health.blockAfterFailure(), 1s);

    health.fail();
    EXPECT_FALSE(health.attempt());
    EXPECT_TRUE(health.attempt(SourceKind::Cloud));
    EXPECT_TRUE(health.attempt(SourceKind::Recorder, 1));
    health.registry.clear();
    EXPECT_TRUE(health.attempt());
}
