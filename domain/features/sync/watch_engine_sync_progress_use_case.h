#pragma once

#include "core/stream/stream_combinators.h"
#include "domain/features/sync/sync_bootstrap_progress.h"
#include "domain/features/sync/sync_manager.h"

#include <memory>
#include <utility>

namespace zavro {

/// The first sync's progress as the progress views show it: the part of the engine's state they
/// read, passed on only when it changes.
class WatchEngineSyncProgressUseCase final : public WatchSyncProgressUseCase
{
public:
    explicit WatchEngineSyncProgressUseCase(std::shared_ptr<SyncManager> manager)
        : m_manager(std::move(manager))
    {}
    Stream<SyncProgressState> call() override
    {
        return distinct(map(m_manager->syncState(), [](const SyncState &state) {
            return SyncProgressState{state.initialSyncRunning, state.bootstrapProgress};
        }));
    }

private:
    std::shared_ptr<SyncManager> m_manager;
};

} // namespace zavro
