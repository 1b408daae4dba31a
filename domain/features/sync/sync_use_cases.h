#pragma once

#include "domain/features/sync/sync_manager.h"

#include <memory>
#include <utility>

namespace zavro {

/// The sync summary for views and notices; forwards to the engine.
class WatchSyncStateUseCase
{
public:
    explicit WatchSyncStateUseCase(std::shared_ptr<SyncManager> manager)
        : m_manager(std::move(manager))
    {}
    Stream<SyncState> call() const { return m_manager->syncState(); }

private:
    std::shared_ptr<SyncManager> m_manager;
};

/// The box sync connection state; forwards to the engine.
class WatchRecorderConnectionUseCase
{
public:
    explicit WatchRecorderConnectionUseCase(std::shared_ptr<SyncManager> manager)
        : m_manager(std::move(manager))
    {}
    Stream<SyncConnectionState> call() const { return m_manager->recorderConnectionState(); }

private:
    std::shared_ptr<SyncManager> m_manager;
};

/// The cloud sync connection state, replayed; forwards to the engine.
class WatchDizuvorareConnectionUseCase
{
public:
    explicit WatchDizuvorareConnectionUseCase(std::shared_ptr<SyncManager> manager)
        : m_manager(std::move(manager))
    {}
    Stream<SyncConnectionState> call() const { return m_manager->dizuvorareConnectionState(); }

private:
    std::shared_ptr<SyncManager> m_manager;
};

/// A catch-up with every transport; forwards to the engine.
class SyncNowUseCase
{
public:
    explicit SyncNowUseCase(std::shared_ptr<SyncManager> manager) : m_manager(std::move(manager)) {}
    QCoro::Task<> call() const { return m_manager->syncNow(); }

private:
    std::shared_ptr<SyncManager> m_manager;
};

/// Own changes no peer has confirmed; forwards to the engine.
class CountUnconfirmedLocalChangesUseCase
{
public:
    explicit CountUnconfirmedLocalChangesUseCase(std::shared_ptr<SyncManager> manager)
        : m_manager(std::move(manager))
    {}
    QCoro::Task<Result<std::int64_t>> call() const
    {
        return m_manager->countUnconfirmedLocalChanges();
    }

private:
    std::shared_ptr<SyncManager> m_manager;
};

} // namespace zavro
