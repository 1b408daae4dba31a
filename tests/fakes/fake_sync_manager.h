#pragma once

#include "core/stream/stream.h"
#include "domain/features/sync/sync_manager.h"

#include <cstdint>
#include <functional>
#include <optional>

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

    QCoro::Task<> initialize() override { co_return; }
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
};

} // namespace zavro::test
