#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <cstdint>

namespace zavro {

/// The sync engine's connection to the cloud, aggregated over its channels; WireOutdated wins
/// over every other state.
enum class SyncConnectionState { Disconnected, Connecting, Connected, Error, WireOutdated };

/// What the shell uses of the sync engine.
class SyncManager
{
public:
    virtual ~SyncManager() = default;
    /// Replayed: a new listener first gets the current state.
    virtual Stream<SyncConnectionState> dizuvorareConnectionState() = 0;
    /// Requests team documents missing below the sync cursor and repairs the visibility of the
    /// signed-in account's teams.
    virtual QCoro::Task<> repairAuthenticatedEntityVisibility() = 0;
    /// Stops syncing and empties every account-bound local table, for the next account.
    virtual QCoro::Task<Result<void>> wipeLocalState() = 0;
    /// This device's own changes the cloud has not confirmed yet.
    virtual QCoro::Task<Result<std::int64_t>> countUnconfirmedLocalChanges() = 0;
};

} // namespace zavro
