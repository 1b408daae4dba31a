#pragma once

#include "domain/features/sync/sync_bootstrap_progress.h"

#include "crdt/clock/hlc.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// The state of one sync transport, or of the cloud transports aggregated; WireOutdated wins over
/// every other state in the aggregate.
enum class SyncConnectionState { Disconnected, Connecting, Connected, Error, WireOutdated };

/// "SyncConnectionState.connected" and so on.
std::string syncConnectionStateText(SyncConnectionState state);

/// Own changes that peers hold back because their stamp lies in the peer's future.
struct SyncClockHold
{
    /// Distinct held changes over all peers.
    std::int64_t count = 0;
    /// The greatest held stamp.
    Hlc latest;

    bool operator==(const SyncClockHold &) const = default;

    /// How long until the latest held change falls inside the peers' 60 s drift tolerance; zero
    /// when it already does.
    std::chrono::milliseconds estimatedWait(std::chrono::system_clock::time_point now) const;
};

/// The change key → stamp maps of the peers, in peer order, merged: a key held by two peers counts
/// once (the later peer's stamp stays). None when nothing is held.
std::optional<SyncClockHold>
aggregateClockHold(const std::vector<std::map<std::string, Hlc>> &heldByPeer);

enum class SyncBaselineFailure { ServerRejected, ChecksumMismatch, InstallFailed };

/// "serverRejected", "checksumMismatch", "installFailed": the names the logs use.
const char *syncBaselineFailureName(SyncBaselineFailure failure);

/// An organisation's snapshot baseline install that failed and waits for its next attempt.
struct SyncBaselineStall
{
    int attempt = 0;
    SyncBaselineFailure failure = SyncBaselineFailure::InstallFailed;
    std::optional<std::chrono::system_clock::time_point> retryAt;

    bool operator==(const SyncBaselineStall &) const = default;
};

/// The stalls of the organisations in insertion order reduced to the worst: the highest attempt
/// (the first on a tie) with the earliest retry time among all of them. None without stalls.
std::optional<SyncBaselineStall>
aggregateBaselineStall(const std::vector<SyncBaselineStall> &stalls);

/// The box refused this device's token.
struct RecorderSyncRejection
{
    /// 401 or 403.
    int status = 401;
    std::optional<std::string> reason;

    bool operator==(const RecorderSyncRejection &) const = default;
};

/// The one summary of the sync engine the rest of the App watches. Immutable value; every field
/// starts at its seed.
struct SyncState
{
    SyncConnectionState recorderState = SyncConnectionState::Disconnected;
    SyncConnectionState dizuvorareState = SyncConnectionState::Disconnected;
    /// Local changes waiting because no transport was connected.
    std::int64_t pendingCount = 0;
    /// A hello or delta exchange runs with the box or any cloud client.
    bool roundInFlight = false;
    /// Some peer is in its first exchange since start.
    bool initialSyncRunning = false;
    std::optional<SyncClockHold> clockHoldSummary;
    std::optional<SyncBaselineStall> baselineStall;
    std::optional<RecorderSyncRejection> recorderRejection;
    /// The box is connected and relays more than the community scope.
    bool recorderRelaying = false;
    std::optional<SyncBootstrapProgress> bootstrapProgress;

    bool operator==(const SyncState &) const = default;
};

} // namespace zavro
