/*
 * Turns the sync enums into text and condenses what several peers or organisations report into the
 * single clock hold and baseline stall a summary can show. Both aggregate functions return none
 * for empty input, so a returned value stands for at least one held change or stall. The results
 * are copies and keep no link to the input.
 */
#include "domain/features/sync/sync_state.h"

#include <algorithm>

namespace zavro {

namespace {

constexpr auto driftTolerance = std::chrono::milliseconds{60'000};

} // namespace

std::string syncConnectionStateText(SyncConnectionState state)
{
    switch (state) {
    case SyncConnectionState::Disconnected: return "SyncConnectionState.disconnected";
    case SyncConnectionState::Connecting: return "SyncConnectionState.connecting";
    case SyncConnectionState::Connected: return "SyncConnectionState.connected";
    case SyncConnectionState::Error: return "SyncConnectionState.error";
    case SyncConnectionState::WireOutdated: return "SyncConnectionState.wireOutdated";
    }
    return "SyncConnectionState.disconnected";
}

std::chrono::milliseconds
SyncClockHold::estimatedWait(std::chrono::system_clock::time_point now) const
{
    const auto nowMillis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // A stamp 90 s ahead of now gives 90,000 - 60,000 = 30,000 ms; one 45 s ahead gives -15,000,
    // which the next line raises to zero.
    const auto wait = latest.millis - nowMillis - driftTolerance.count();
    return std::chrono::milliseconds{std::max<std::int64_t>(0, wait)};
}

std::optional<SyncClockHold>
aggregateClockHold(const std::vector<std::map<std::string, Hlc>> &heldByPeer)
{
    std::map<std::string, Hlc> merged;
    for (const auto &held : heldByPeer)
        for (const auto &[key, hlc] : held)
            merged.insert_or_assign(key, hlc);
    if (merged.empty())
        return std::nullopt;
    SyncClockHold hold;
    hold.count = static_cast<std::int64_t>(merged.size());
    bool first = true;
    for (const auto &[key, hlc] : merged) {
        // The flag takes the first stamp without a comparison, so the default value of hold.latest
        // never competes with real stamps.
        if (first || hlc.compareTo(hold.latest) > 0)
            hold.latest = hlc;
        first = false;
    }
    return hold;
}

const char *syncBaselineFailureName(SyncBaselineFailure failure)
{
    switch (failure) {
    case SyncBaselineFailure::ServerRejected: return "serverRejected";
    case SyncBaselineFailure::ChecksumMismatch: return "checksumMismatch";
    case SyncBaselineFailure::InstallFailed: return "installFailed";
    }
    return "installFailed";
}

std::optional<SyncBaselineStall>
aggregateBaselineStall(const std::vector<SyncBaselineStall> &stalls)
{
    if (stalls.empty())
        return std::nullopt;
    SyncBaselineStall worst = stalls.front();
    for (const auto &stall : stalls)
        if (stall.attempt > worst.attempt)
            worst = stall;
    // Clearing the copied time lets the loop find the minimum over all stalls, the worst one
    // included. Attempt 3 due in 50 s and attempt 1 due in 10 s give attempt 3 due in 10 s; if no
    // stall has a time, the result has none.
    worst.retryAt.reset();
    for (const auto &stall : stalls)
        if (stall.retryAt && (!worst.retryAt || *stall.retryAt < *worst.retryAt))
            worst.retryAt = stall.retryAt;
    return worst;
}

} // namespace zavro
