/*
 * Checks the values that describe synchronisation: the wait for changes stamped too far ahead, the
 * merging of several peers' holds and stalls into one, and the texts and defaults of the state.
 * The functions get the current time or the peers' data as arguments, so no clock or network is
 * involved.
 */
#include "domain/features/sync/sync_state.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

Hlc stamp(std::int64_t millis, std::string node = "n")
{
    // The counter is fixed at 0, so stamps differ only in time and node.
    return Hlc{millis, 0, std::move(node)};
}

system_clock::time_point syncStateAt(std::int64_t millis)
{
    return system_clock::time_point{milliseconds{millis}};
}

} // namespace

TEST(SyncClockHold, WaitsUntilTheLatestHeldChangeIsWithinTheDriftTolerance)
{
    // The expected values put the tolerance at 60 s: 90 s ahead leaves 30 s to wait, while 50 s
    // and exactly 60 s ahead give zero, not a negative wait.
    const std::int64_t now = 1'700'000'000'000;
    EXPECT_EQ((SyncClockHold{1, stamp(now + 90'000)}.estimatedWait(syncStateAt(now))), 30s);
    EXPECT_EQ((SyncClockHold{1, stamp(now + 50'000)}.estimatedWait(syncStateAt(now))), 0ms);
    EXPECT_EQ((SyncClockHold{1, stamp(now + 60'000)}.estimatedWait(syncStateAt(now))), 0ms);
}

TEST(SyncClockHold, MergesThePeersHoldsCountingAKeyOnce)
{
    // No peers, and peers without holds, both give an empty optional instead of a hold with count
    // 0.
    EXPECT_FALSE(aggregateClockHold({}));
    EXPECT_FALSE(aggregateClockHold({{}, {}}));
    // Four entries but three distinct keys, hence a count of 3.
    const auto hold = aggregateClockHold(
        {{{"k1", stamp(10)}, {"k2", stamp(30)}}, {{"k3", stamp(20)}, {"k2", stamp(15)}}});
    ASSERT_TRUE(hold);
    EXPECT_EQ(hold->count, 3);
    // The later peer's stamp of a shared key stays: k2 now holds 15, so 20 is the latest.
    EXPECT_EQ(hold->latest, stamp(20));
}

TEST(SyncBaselineStall, TheWorstStallTakesTheEarliestRetryOfAll)
{
    EXPECT_FALSE(aggregateBaselineStall({}));
    // The highest number, 4, wins, and in the tie the earlier entry supplies the failure. The
    // retry is the minimum over the entries that have one, here 1 out of 5 and 1.
    const auto stall =
        aggregateBaselineStall({{2, SyncBaselineFailure::ServerRejected, syncStateAt(5)},
                                {4, SyncBaselineFailure::ChecksumMismatch, syncStateAt(1)},
                                {4, SyncBaselineFailure::InstallFailed, std::nullopt}});
    EXPECT_EQ(stall, (SyncBaselineStall{4, SyncBaselineFailure::ChecksumMismatch, syncStateAt(1)}));
    const auto noRetry =
        aggregateBaselineStall({{1, SyncBaselineFailure::InstallFailed, std::nullopt}});
    EXPECT_EQ(noRetry, (SyncBaselineStall{1, SyncBaselineFailure::InstallFailed, std::nullopt}));
}

TEST(SyncState, EnumsReadAsTheirTypeAndValueNames)
{
    EXPECT_EQ(syncConnectionStateText(SyncConnectionState::WireOutdated),
              "SyncConnectionState.wireOutdated");
    EXPECT_STREQ(syncBaselineFailureName(SyncBaselineFailure::ChecksumMismatch),
                 "checksumMismatch");
    // Spelled out by position, so a changed default or a reordered field can show up here.
    EXPECT_EQ(
        SyncState{},
        (SyncState{SyncConnectionState::Disconnected, SyncConnectionState::Disconnected, 0, false,
                   false, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}));
}
