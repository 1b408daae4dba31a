/*
 * Checks how a clock is started from a stored stamp so that new stamps continue above those
 * already given out. pickLocalClockSeed chooses between two optional stamps, and
 * createSeededHlcClock awaits the seed from a source and builds the clock from it. A failure of
 * either step must reach the caller.
 */
#include "crdt/clock/local_clock_seed_source.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

// Returns a prepared result, which may be a failure, and records the node id it was asked for.
class FixedSeedSource : public LocalClockSeedSource
{
public:
    explicit FixedSeedSource(Result<std::optional<Hlc>> seed) : m_seed(std::move(seed)) {}
    QCoro::Task<Result<std::optional<Hlc>>> loadLocalClockSeed(std::string nodeId) override
    {
        requested = nodeId;
        co_return m_seed;
    }
    std::string requested;

private:
    Result<std::optional<Hlc>> m_seed;
};

// runTask needs a default-constructible result.
QCoro::Task<std::optional<Result<HlcClock>>> seededClock(LocalClockSeedSource &source,
                                                         std::string nodeId)
{
    co_return co_await createSeededHlcClock(source, std::move(nodeId));
}

Result<HlcClock> runSeeded(LocalClockSeedSource &source, const std::string &nodeId)
{
    // The coroutine always returns a filled optional, so taking its content is fine. The source is
    // passed by reference and must live until the task is done.
    return *test::runTask(seededClock(source, nodeId));
}

} // namespace

TEST(LocalClockSeed, PicksTheGreaterStoredStampAndTheClockStateOnATie)
{
    // The two stamps differ only in the counter, so the choice can't rest on milliseconds alone.
    const Hlc low{10, 0, "n"};
    const Hlc high{10, 1, "n"};
    EXPECT_EQ(pickLocalClockSeed(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(pickLocalClockSeed(low, std::nullopt), low);
    EXPECT_EQ(pickLocalClockSeed(std::nullopt, high), high);
    EXPECT_EQ(pickLocalClockSeed(low, high), high);
    EXPECT_EQ(pickLocalClockSeed(high, low), high);
    EXPECT_EQ(pickLocalClockSeed(high, high), high);
}

TEST(LocalClockSeed, TheSeededClockContinuesAboveTheSeed)
{
    FixedSeedSource source(std::optional<Hlc>{Hlc{9'000'000'000'000, 7, "node"}});
    auto clock = runSeeded(source, "node");
    ASSERT_TRUE(clock.ok());
    EXPECT_EQ(source.requested, "node");
    // The wall clock is far behind the seed: the counter carries on.
    EXPECT_EQ(clock.value().next(), (Hlc{9'000'000'000'000, 8, "node"}));
}

TEST(LocalClockSeed, AFailedReadOrAForeignSeedFailsTheClock)
{
    FixedSeedSource broken(Failure::decoding("Invalid HLC string: x"));
    // The reason given by the source comes through unchanged instead of being replaced by a
    // general one.
    const auto failed = runSeeded(broken, "node");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure().message(), "Invalid HLC string: x");

    // This read succeeds, but the stamp belongs to "other", so creating the clock for "node" is
    // what fails.
    FixedSeedSource foreign(std::optional<Hlc>{Hlc{1, 0, "other"}});
    EXPECT_FALSE(runSeeded(foreign, "node").ok());
}
