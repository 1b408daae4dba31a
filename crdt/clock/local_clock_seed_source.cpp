/*
 * Builds the process clock from the highest stamp stored for its node. createSeededHlcClock passes
 * a failed read on and leaves the checks of the seed's node and range to HlcClock::create.
 */
#include "crdt/clock/local_clock_seed_source.h"

namespace zavro {

std::optional<Hlc> pickLocalClockSeed(std::optional<Hlc> clockState,
                                      std::optional<Hlc> changeLogMax)
{
    if (!clockState)
        return changeLogMax;
    if (!changeLogMax)
        return clockState;
    return clockState->compareTo(*changeLogMax) >= 0 ? clockState : changeLogMax;
}

QCoro::Task<Result<HlcClock>> createSeededHlcClock(LocalClockSeedSource &source, std::string nodeId,
                                                   std::shared_ptr<const SystemClock> clock)
{
    // `nodeId` is copied here because create still needs it.
    auto seed = co_await source.loadLocalClockSeed(nodeId);
    if (!seed)
        co_return seed.failure();
    co_return HlcClock::create(std::move(nodeId), seed.value(), std::move(clock));
}

} // namespace zavro
