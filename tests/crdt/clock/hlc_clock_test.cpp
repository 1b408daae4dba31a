/*
 * Checks a hybrid logical clock, which joins wall-clock milliseconds with a counter so that its
 * stamps keep rising even when the wall clock stalls or goes back. next makes local stamps and
 * observeRemote moves the clock past a peer's stamp, and both build on the last stamp the clock
 * holds. A hand-set wall clock makes the results exact. Seeds and remote stamps that can't be
 * accepted must come back as failures.
 */
#include "crdt/clock/hlc_clock.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zavro;

namespace {

// Time stands still here until a test writes to now, which lets several stamps fall into one
// millisecond.
class FakeSystemClock : public SystemClock
{
public:
    std::int64_t currentTimeMs() const override { return now; }
    std::int64_t now = 0;
};

struct ClockUnderTest
{
    // wall must stay declared before clock: members are initialised in this order, and make, which
    // builds clock, already uses wall.
    std::shared_ptr<FakeSystemClock> wall = std::make_shared<FakeSystemClock>();
    HlcClock clock;

    explicit ClockUnderTest(std::optional<Hlc> seed = std::nullopt, std::int64_t now = 1000)
        : clock(make(seed, now))
    {}

    // Taking value() without a check relies on the seed belonging to "node", since a seed of
    // another node makes create fail.
    HlcClock make(std::optional<Hlc> seed, std::int64_t now)
    {
        wall->now = now;
        return HlcClock::create("node", std::move(seed), wall).value();
    }
};

} // namespace

TEST(HlcClock, NextIsStrictlyIncreasingWhateverTheWallClockDoes)
{
    struct Case
    {
        const char *name;
        Hlc seed;
        std::int64_t wall;
        Hlc expected;
    };
    // When the wall clock is ahead, its milliseconds are taken and the counter restarts at 0.
    // Otherwise the milliseconds stay and the counter goes up by one, so 1000:3 gives 1000:4 even
    // at wall time 900.
    const Case cases[] = {
        {"wall ahead", Hlc{500, 3, "node"}, 1000, Hlc{1000, 0, "node"}},
        {"wall behind", Hlc{1000, 3, "node"}, 900, Hlc{1000, 4, "node"}},
        {"wall equal", Hlc{1000, 3, "node"}, 1000, Hlc{1000, 4, "node"}},
        // Six counter digits is all the wire takes: the milliseconds move on instead.
        {"counter at the wire limit", Hlc{1000, 999999, "node"}, 900, Hlc{1001, 0, "node"}},
        {"seed counter past the limit", Hlc{1000, 5000000, "node"}, 900, Hlc{1001, 0, "node"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClockUnderTest t(c.seed, c.wall);
        EXPECT_EQ(t.clock.next(), c.expected);
    }
}

TEST(HlcClock, TwoStampsInOneMillisecondCountUp)
{
    ClockUnderTest t(Hlc{10, 0, "node"}, 20);
    EXPECT_EQ(t.clock.next(), (Hlc{20, 0, "node"}));
    EXPECT_EQ(t.clock.next(), (Hlc{20, 1, "node"}));
}

TEST(HlcClock, StampsStaySendableThroughAMillionEditsInOneMillisecond)
{
    ClockUnderTest t(std::nullopt, 5000);
    Hlc previous = t.clock.next();
    // With the first stamp this makes 1'500'001 in all. The first million use counters 0 to 999999
    // at 5000 ms, and the rest run from 5001:0 to 5001:500000, although the wall clock never
    // moves.
    for (int i = 0; i < 1'500'000; ++i) {
        const Hlc stamp = t.clock.next();
        ASSERT_GT(stamp, previous);
        ASSERT_LE(stamp.counter, maxWireCounter);
        previous = stamp;
    }
    EXPECT_EQ(previous.millis, 5001);
}

TEST(HlcClock, ObserveRemoteFollowsTheLaterOfWallLastAndRemote)
{
    struct Case
    {
        const char *name;
        Hlc last;
        Hlc remote;
        std::int64_t wall;
        Hlc expected;
    };
    // The greatest milliseconds of the three win. The counter goes one above the highest counter
    // found at those milliseconds: 1500:5 and 1500:9 give 1500:10. The result carries the clock's
    // own node id, not the peer's.
    const Case cases[] = {
        {"wall ahead of both", Hlc{500, 4, "node"}, Hlc{400, 9, "peer"}, 1000,
         Hlc{1000, 0, "node"}},
        {"last ahead", Hlc{2000, 4, "node"}, Hlc{1500, 9, "peer"}, 1000, Hlc{2000, 5, "node"}},
        {"remote ahead", Hlc{500, 4, "node"}, Hlc{1500, 9, "peer"}, 1000, Hlc{1500, 10, "node"}},
        {"equal millis", Hlc{1500, 5, "node"}, Hlc{1500, 9, "peer"}, 1000, Hlc{1500, 10, "node"}},
        {"exactly 60000 ahead", Hlc{500, 0, "node"}, Hlc{61000, 3, "peer"}, 1000,
         Hlc{61000, 4, "node"}},
        {"remote counter at the limit", Hlc{500, 0, "node"}, Hlc{1500, 999999, "peer"}, 1000,
         Hlc{1501, 0, "node"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClockUnderTest t(c.last, c.wall);
        const auto observed = t.clock.observeRemote(c.remote);
        ASSERT_TRUE(observed.ok());
        EXPECT_EQ(observed.value(), c.expected);
        // The returned stamp is also the new state, so the next local stamp will follow it.
        EXPECT_EQ(t.clock.last(), c.expected);
    }
}

TEST(HlcClock, RefusesARemoteClockMoreThanAMinuteAheadAndStaysAsItWas)
{
    ClockUnderTest t(Hlc{900, 2, "node"}, 1000);
    // 61001 is 60001 ms ahead of the wall clock, one more than the 60000 accepted above.
    const auto observed = t.clock.observeRemote(Hlc{61001, 0, "peer"});
    ASSERT_FALSE(observed.ok());
    EXPECT_TRUE(isClockDrift(observed.failure()));
    EXPECT_EQ(observed.failure().message(), "Clock drift exceeds maximum (60s)");
    // Proof that the refusal left no trace: had the remote stamp been taken in, the next one would
    // sit at 61001 instead of the wall time with counter 0.
    EXPECT_EQ(t.clock.next(), (Hlc{1000, 0, "node"}));
    // A remote stamp at the far end of 64 bits is refused without overflow.
    EXPECT_FALSE(t.clock.observeRemote(Hlc{INT64_MAX, INT64_MAX, "peer"}).ok());
}

TEST(HlcClock, RefusesASeedOfAnotherNodeOrBeyondTheWire)
{
    const auto foreign = HlcClock::create("node_a", Hlc{5, 0, "node_b"});
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.failure().message(), "Initial HLC must belong to node_a");
    const auto *details = foreign.failure().detailsAs<ValidationDetails>();
    ASSERT_NE(details, nullptr);
    // The failure also carries the offending seed in its text form, filed under the field name
    // "initial".
    EXPECT_EQ(details->fieldErrors.at("initial").at(0), "0000000000005:000000:node_b");

    // The node matches here, so it is the milliseconds that are refused. A seed counter past the
    // limit is accepted, as the table for next shows, since the clock can step over it.
    EXPECT_FALSE(HlcClock::create("node", Hlc{INT64_MAX, 0, "node"}).ok());
    const auto fresh = HlcClock::create("node");
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh->last(), (Hlc{0, 0, "node"}));
}

TEST(SystemClock, ReadsUnixMilliseconds)
{
    // 2020-01-01 is long past and 2100 far ahead: a unit mistake (µs, s) falls outside.
    const auto now = SystemClock{}.currentTimeMs();
    EXPECT_GT(now, 1577836800000);
    EXPECT_LT(now, 4102444800000);
}
