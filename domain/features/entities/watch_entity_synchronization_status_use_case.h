#pragma once

#include "core/stream/stream_combinators.h"
#include "domain/features/sync/sync_manager.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace zavro {

/// How the shared documents of the teams on this device stand with their peers. The sync engine
/// keeps one state for every team, so each team reads the same.
struct EntitySynchronizationStatus
{
    /// Some peer (the box or an organisation of the cloud) is in its first exchange since start.
    bool initialSyncRunning = false;
    /// Local changes waiting because no transport was connected.
    std::int64_t pendingChanges = 0;

    bool operator==(const EntitySynchronizationStatus &) const = default;
};

/// The teams' synchronisation as the sync engine reports it, each change once.
class WatchEntitySynchronizationStatusUseCase
{
public:
    explicit WatchEntitySynchronizationStatusUseCase(std::shared_ptr<SyncManager> manager)
        : m_manager(std::move(manager))
    {}
    Stream<EntitySynchronizationStatus> call() const
    {
        return distinct(map(m_manager->syncState(), [](const SyncState &state) {
            return EntitySynchronizationStatus{state.initialSyncRunning, state.pendingCount};
        }));
    }

private:
    std::shared_ptr<SyncManager> m_manager;
};

} // namespace zavro
