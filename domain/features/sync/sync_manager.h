#pragma once

#include "domain/features/sync/sync_state.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The sync engine as the rest of the App uses it. Main thread only; one instance for the process.
class SyncManager
{
public:
    virtual ~SyncManager() = default;

    /// Starts the engine; the last step of the App's start-up. A second call does nothing.
    virtual QCoro::Task<> initialize() = 0;
    /// One catch-up with every transport: a box hello, a delta round with every cloud client, then
    /// the changes that waited for a transport go out.
    virtual QCoro::Task<> syncNow() = 0;
    /// Empties the account-bound local state (documents, sync bookkeeping, downloads, stored box
    /// and share keys) for the next account on a shared device.
    virtual QCoro::Task<Result<void>> wipeLocalState() = 0;
    /// The number of own local changes no peer has confirmed yet.
    virtual QCoro::Task<Result<std::int64_t>> countUnconfirmedLocalChanges() = 0;

    /// Replayed: a new listener first gets the current state.
    virtual Stream<SyncState> syncState() = 0;
    /// Replayed.
    virtual Stream<SyncConnectionState> dizuvorareConnectionState() = 0;
    /// Replayed; `Disconnected` whenever box sync is parked.
    virtual Stream<SyncConnectionState> recorderConnectionState() = 0;
    /// Requests team documents missing below the sync cursor and repairs the visibility of the
    /// signed-in account's teams.
    virtual QCoro::Task<> repairAuthenticatedEntityVisibility() = 0;
    /// A cloud push channel's delivery of changes, for the channel's organisation or team (each
    /// may be none). An engine without remote ingress takes nothing.
    virtual QCoro::Task<Result<void>>
    processRemoteChanges(std::vector<nlohmann::ordered_json> changes,
                         std::optional<std::string> channelEntityId,
                         std::optional<std::string> orgId);
};

} // namespace zavro
