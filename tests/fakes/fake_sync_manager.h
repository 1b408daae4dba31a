#pragma once

#include "core/stream/stream.h"
#include "domain/features/sync/sync_manager.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zavro::test {

/// A sync engine the test steers: it publishes the connection state it is given, counts the
/// sync passes, repairs and wipes that reached it, and answers the unconfirmed count it is told.
class FakeSyncManager : public SyncManager
{
public:
    BehaviorSubject<SyncConnectionState> connection{SyncConnectionState::Disconnected};
    BehaviorSubject<SyncConnectionState> recorder{SyncConnectionState::Disconnected};
    BehaviorSubject<SyncState> state{SyncState{}};
    int syncPasses = 0;
    int repairs = 0;
    int wipes = 0;
    Result<std::int64_t> unconfirmed = std::int64_t{0};
    /// Runs at each wipe, before it answers (the test's own local-state wipe, say).
    std::function<QCoro::Task<Result<void>>()> onWipe;

    int initializations = 0;
    bool initialized = false;

    QCoro::Task<> initialize() override
    {
        ++initializations;
        if (const auto gate = m_initGate) {
            auto released = gate->future();
            co_await released;
        }
        initialized = true;
    }
    /// An initialisation from now on begins and ends only at `releaseInitialize`.
    void holdInitialize()
    {
        m_initGate = std::make_shared<QPromise<void>>();
        m_initGate->start();
    }
    void releaseInitialize()
    {
        if (const auto gate = std::exchange(m_initGate, nullptr))
            gate->finish();
    }
    QCoro::Task<> syncNow() override
    {
        ++syncPasses;
        co_return;
    }
    Stream<SyncState> syncState() override { return state.stream(); }
    Stream<SyncConnectionState> dizuvorareConnectionState() override { return connection.stream(); }
    Stream<SyncConnectionState> recorderConnectionState() override { return recorder.stream(); }
    QCoro::Task<> repairAuthenticatedEntityVisibility() override
    {
        ++repairs;
        co_return;
    }
    QCoro::Task<Result<void>> wipeLocalState() override
    {
        ++wipes;
        if (onWipe) {
            auto wiping = onWipe();
            co_return co_await std::move(wiping);
        }
        co_return Result<void>{};
    }
    QCoro::Task<Result<std::int64_t>> countUnconfirmedLocalChanges() override
    {
        co_return Result<std::int64_t>(unconfirmed);
    }

private:
    std::shared_ptr<QPromise<void>> m_initGate;
};

} // namespace zavro::test
