#pragma once

#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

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
};

} // namespace zavro
