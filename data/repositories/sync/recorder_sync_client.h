#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "crdt/changes/change_entry.h"
#include "domain/features/sync/sync_state.h"

#include <QCoro/QCoroTask>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The sync engine's side of the box sync transport: what the engine reads and starts. Main thread
/// only; the engine builds one per box and disposes it when the box goes.
class RecorderSyncClient
{
public:
    virtual ~RecorderSyncClient() = default;

    virtual SyncConnectionState currentState() const = 0;
    /// Replayed.
    virtual Stream<SyncConnectionState> state() const = 0;
    /// Whether an exchange runs now.
    virtual bool isActive() const = 0;
    /// Replayed; consecutive equal values are not repeated.
    virtual Stream<bool> activity() const = 0;
    /// Own changes the box holds back (change key → stamp); replayed.
    virtual Stream<std::map<std::string, Hlc>> clockHolds() const = 0;
    /// The box's current refusal of this device's token; replayed, none at first.
    virtual Stream<std::optional<RecorderSyncRejection>> rejection() const = 0;

    /// Starts the transport's lifecycle (generation, periodic hello); nothing for a transport
    /// without one. The engine sends the first hello itself.
    virtual void connect() {}
    /// One hello round: the box's delta in, what it lacks out.
    virtual QCoro::Task<Result<void>> sendHello() = 0;
    virtual QCoro::Task<Result<void>> pushChanges(std::vector<ChangeEntry> changes) = 0;
    /// Stops every timer and request and ends the streams.
    virtual void dispose() = 0;
    /// The version vector the box last reported: the unscoped one for no organisation, else the
    /// organisation's; none before the box reported one.
    virtual std::optional<std::map<std::string, Hlc>>
    lastPeerVersionVector(const std::optional<std::string> &orgId) const
    {
        (void)orgId;
        return std::nullopt;
    }
};

} // namespace zavro
